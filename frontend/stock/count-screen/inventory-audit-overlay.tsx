"use client";

/**
 * The count screen, over whatever page is open: it syncs first, then shows the store's count
 * sheet (the unfinished draft, or a fresh one from the catalog), shared through the count
 * session; review, submit, done.
 */
import { useQueryClient } from "@tanstack/react-query";
import { ArrowLeftIcon, ChevronDownIcon, PrinterIcon } from "lucide-react";
import { useCallback, useContext, useEffect, useMemo, useRef, useState } from "react";
import { toast } from "sonner";
import { printNode } from "@/catalog/printing";
import { useProductsWithDetails } from "@/catalog/use-catalog-queries";
import { isWriterTab } from "@/data/db";
import { queryKeys } from "@/foundation/query/query-keys";
import { Badge } from "@/foundation/ui/badge";
import { Button } from "@/foundation/ui/button";
import { ConfirmDialog } from "@/foundation/ui/confirm-dialog";
import { Dialog, DialogContent, DialogDescription, DialogTitle } from "@/foundation/ui/dialog";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuSeparator, DropdownMenuTrigger } from "@/foundation/ui/dropdown-menu";
import { ProductNameCaseContext } from "@/foundation/ui/product-name";
import { Progress } from "@/foundation/ui/progress";
import { useAuth, useHasPermission, useStore } from "@/identity";
import { useStockVisibility } from "@/pos/use-stock-visibility";
import { PdfGenerationCancelledError } from "@/reports/pdf";
import { isSyncing, sync } from "@/sync/sync-run";
import { getToken } from "@/sync/token-store";
import { useStockAuditDraftStore } from "../audit-drafts";
import {
  buildAuditCategoryOptions,
  buildAuditSheetRows,
  clearAuditCount,
  createCountSequencer,
  DEFAULT_AUDIT_LENS,
  describeAuditLens,
  hasUnsavedAuditEdits,
  isAuditLensActive,
  matchesAuditStatus,
  mergeFreshLastAuditedAt,
  recordCountEntry,
  searchAuditItems,
  selectAdjustedAuditItems,
  selectAuditCategoryItems,
  selectAuditStatusItems,
  selectCountedAuditItems,
  shouldRebuildAuditSheet,
  toStockAuditSubmissions,
  type AuditLens,
  type AuditSortColumn,
} from "../audit-rows";
import { getProductStockQuantity } from "../batches";
import { useInventoryAudit } from "../inventory-audit-context";
import { useAuditSession } from "../use-audit-session";
import { useSubmitStockAuditMutation } from "../use-stock-audit";
import { CountLedger, sortAuditRows, type AuditSort } from "./count-ledger";
import { freshnessApplies, getCountFreshness, type CountFreshness } from "./count-freshness";
import { auditExportRows, AUDIT_SHEET_TITLE, countSheetTable, downloadCountSheet, downloadCountSheetPdf, PDF_FAILED, PRINT_FAILED } from "./count-exports";
import { runCountPresync, type PresyncState } from "./count-presync";
import { CountReview } from "./count-review";
import { InspectionBanner, SessionChip } from "./count-session-bar";

type Step = "ledger" | "review" | "done";
const STEP_TITLES: Record<Step, string> = { ledger: "Count items", review: "Review", done: "Finished" };
export const SUBMIT_FAILED = "Failed to save the cycle count. Please try again.";
const STALE_NOTE =
  "This till couldn't refresh from the cloud, so counts are measured against stock as of its last sync. Sales made on other tills since then are not included.";
const COUNT_ANYWAY_TEXT =
  "This till could not get the latest stock from the cloud. Each count is recorded as the difference from what this till believes is on hand, so any sale or delivery made on another till since its last sync will make that difference wrong, and the correction posted to stock will be wrong by the same amount.";

const isOnline = () => typeof navigator === "undefined" || navigator.onLine !== false;
const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

export function InventoryAuditOverlay() {
  const { isAuditing, setIsAuditing } = useInventoryAudit();
  const mayCount = useHasPermission("perform_stock_audit");
  const { activeStoreId } = useStore();
  if (!isAuditing || !mayCount) return null;
  // Another store is another count: its own draft, sync and session.
  return <CountScreen key={activeStoreId ?? ""} onClose={() => setIsAuditing(false)} />;
}

function usePresync(refreshCatalog: () => Promise<unknown>) {
  const [state, setState] = useState<PresyncState>({ status: "syncing" });
  const [run, setRun] = useState(0);
  const refresh = useRef(refreshCatalog);
  refresh.current = refreshCatalog;
  useEffect(() => {
    let live = true;
    setState({ status: "syncing" });
    void runCountPresync({
      isOnline,
      hasToken: () => !!getToken(),
      sync: () => sync(true),
      isSyncing,
      refreshCatalog: () => refresh.current(),
      wait: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
    }).then((verdict) => {
      if (live) setState(verdict);
    });
    return () => {
      live = false;
    };
  }, [run]);
  return { state, retry: () => setRun((n) => n + 1), countAnyway: () => setState({ status: "stale" }) };
}

function CountScreen({ onClose }: { onClose: () => void }) {
  const { user } = useAuth();
  const { activeStoreId, storeProfile } = useStore();
  const client = useQueryClient();
  const products = useProductsWithDetails();
  const upperCaseNames = useContext(ProductNameCaseContext);
  const { canSeeQuantities } = useStockVisibility();
  const canEditCost = useHasPermission("edit_product_cost");
  const canEditPrice = useHasPermission("edit_product_price");
  const items = useStockAuditDraftStore((state) => state.items);
  const loadedStoreId = useStockAuditDraftStore((state) => state.loadedStoreId);
  const { setItems, clearDraft } = useStockAuditDraftStore.getState();
  const session = useAuditSession(activeStoreId);
  const submit = useSubmitStockAuditMutation();
  const tabReadOnly = !isWriterTab();
  const readOnly = session.isReadOnly || tabReadOnly;
  const watching = !!session.session && session.isReadOnly;

  const refreshCatalog = useCallback(() => client.invalidateQueries({ queryKey: queryKeys.products.withDetails().queryKey }), [client]);
  const presync = usePresync(refreshCatalog);
  const sheetAllowed = presync.state.status === "ready" || presync.state.status === "stale";
  const draftLoaded = activeStoreId !== null && loadedStoreId === activeStoreId;

  // The sheet follows the catalog until the first count; after that only the last-counted dates do.
  const builtFrom = useRef<unknown>(null);
  const sheetEmpty = items.length === 0;
  useEffect(() => {
    if (!sheetAllowed || !draftLoaded || !products.data || (builtFrom.current === products.data && !sheetEmpty)) return;
    builtFrom.current = products.data;
    const current = useStockAuditDraftStore.getState().items;
    if (shouldRebuildAuditSheet(current)) setItems(buildAuditSheetRows(products.data));
    else setItems(mergeFreshLastAuditedAt(current, products.data));
  }, [sheetAllowed, draftLoaded, products.data, sheetEmpty, setItems]);

  const sessionStarted = useRef(false);
  useEffect(() => {
    if (sessionStarted.current) {
      session.queueSync(items);
      return;
    }
    if (items.length === 0 || !draftLoaded) return;
    sessionStarted.current = true;
    void session.initSession(items);
  }, [items, draftLoaded, session.initSession, session.queueSync]); // eslint-disable-line react-hooks/exhaustive-deps

  // Counting
  const sequencer = useRef(createCountSequencer()).current;
  const count = (productId: string, entered: number | undefined) =>
    void recordCountEntry(sequencer, productId, entered, { readStock: (id) => getProductStockQuantity(id), update: setItems });
  const clearCount = (productId: string) => {
    sequencer.cancel(productId);
    setItems((rows) => rows.map((row) => (row.id === productId ? clearAuditCount(row) : row)));
  };
  const editPrice = (productId: string, field: "countedCostPrice" | "countedSellingPrice", value: number) =>
    setItems((rows) => rows.map((row) => (row.id === productId ? { ...row, [field]: value, counted: true, countedAt: new Date().toISOString() } : row)));

  // The lens; rows that matched when it last changed stay while they are being counted.
  const [lens, setLens] = useState<AuditLens>(DEFAULT_AUDIT_LENS);
  const [sort, setSort] = useState<AuditSort | null>(null);
  const [pinned, setPinned] = useState<Set<string>>(new Set());
  const itemsRef = useRef(items);
  itemsRef.current = items;
  useEffect(() => {
    const rows = selectAuditCategoryItems(itemsRef.current, lens.category);
    setPinned(new Set(rows.filter((row) => matchesAuditStatus(row, lens.status)).map((row) => row.id)));
  }, [lens]);
  const visible = useMemo(
    () => sortAuditRows(searchAuditItems(selectAuditStatusItems(selectAuditCategoryItems(items, lens.category), lens.status, pinned), lens.search), sort),
    [items, lens, pinned, sort],
  );
  const lensActive = isAuditLensActive(lens);
  const lensText = describeAuditLens(lens, visible.length, items.length);
  const toggleSort = (column: AuditSortColumn) =>
    setSort((current) => (current?.column === column ? { column, direction: current.direction === "asc" ? "desc" : "asc" } : { column, direction: "asc" }));

  // Steps and dialogs
  const [step, setStep] = useState<Step>("ledger");
  const [leaving, setLeaving] = useState(false);
  const [startingOver, setStartingOver] = useState(false);
  const [askCountAnyway, setAskCountAnyway] = useState(false);
  const [freshness, setFreshness] = useState<CountFreshness | null>(null);
  const [acknowledged, setAcknowledged] = useState(false);
  const [done, setDone] = useState<{ counted: number; adjusted: number } | null>(null);
  const counted = selectCountedAuditItems(items);
  const adjusted = selectAdjustedAuditItems(items);
  // An edit marks its row counted, so the adjusted rows are the edited ones.
  const edited = adjusted.length;

  const openReview = () => {
    setStep("review");
    setAcknowledged(false);
    setFreshness(null);
    void getCountFreshness(
      counted.map((row) => row.id),
      activeStoreId,
    ).then(setFreshness, (error) => console.warn("[Cycle count] Freshness check failed:", error));
  };
  const back = () => {
    if (step === "review") setStep("ledger");
    else if (step === "ledger" && hasUnsavedAuditEdits(items)) setLeaving(true);
    else onClose();
  };
  const startOver = async () => {
    sequencer.cancelAll();
    await clearDraft();
    setLens(DEFAULT_AUDIT_LENS);
    await session.abandon("Started over");
    // The sheet rebuilt from the catalog starts a session of its own.
    sessionStarted.current = false;
    void refreshCatalog();
  };
  const showFreshness = freshnessApplies(freshness);
  const submitDisabled = submit.isPending || readOnly || counted.length === 0 || (showFreshness && !acknowledged);
  const submitAudit = async () => {
    try {
      const ids = await submit.mutateAsync({ submissions: toStockAuditSubmissions(items), performer: user?.id });
      void session.complete(ids[0] ?? null);
      setDone({ counted: counted.length, adjusted: adjusted.length });
      await clearDraft();
      setStep("done");
    } catch (error) {
      console.error("Cycle count submission failed:", error);
      toast.error(SUBMIT_FAILED);
    }
  };

  // Exports
  const printSheet = useRef<HTMLDivElement>(null);
  const [printing, setPrinting] = useState(false);
  const [pdf, setPdf] = useState<{ value: number; label: string; abort: AbortController } | null>(null);
  const exportRows = auditExportRows(visible, lens);
  const storeName = storeProfile?.name ?? "";
  const print = async () => {
    setPrinting(true);
    try {
      await nextFrame();
      await nextFrame();
      if (printSheet.current) await printNode(printSheet.current);
    } catch (error) {
      console.error("Count sheet print failed:", error);
      toast.error(PRINT_FAILED);
    } finally {
      setPrinting(false);
    }
  };
  const downloadPdf = async () => {
    const abort = new AbortController();
    setPdf({ value: 25, label: "Preparing rows...", abort });
    try {
      await nextFrame();
      setPdf({ value: 60, label: "Rendering PDF...", abort });
      await downloadCountSheetPdf(exportRows, lens, { storeName, subtitle: lensText, upperCaseNames, signal: abort.signal });
      setPdf({ value: 100, label: "Done", abort });
      await new Promise((resolve) => setTimeout(resolve, 400));
    } catch (error) {
      if (!(error instanceof PdfGenerationCancelledError)) {
        console.error("Count sheet PDF failed:", error);
        toast.error(PDF_FAILED);
      }
    } finally {
      setPdf(null);
    }
  };
  const download = (format: "csv" | "xlsx") =>
    void downloadCountSheet(exportRows, lens, format, upperCaseNames).catch((error) => {
      console.error("Count sheet export failed:", error);
      toast.error("Couldn't export the count sheet. Please try again.");
    });

  const printTable = countSheetTable(exportRows, upperCaseNames);

  return (
    <Dialog open onOpenChange={(open) => !open && back()}>
      <DialogContent
        showCloseButton={false}
        data-slot="inventory-audit-overlay"
        className="top-0 left-0 flex h-dvh max-h-none w-screen max-w-none translate-x-0 translate-y-0 flex-col gap-3 rounded-none border-0 p-4 sm:max-w-none lg:p-6"
      >
        <header className="flex flex-wrap items-center justify-between gap-3">
          <div className="flex items-center gap-3">
            <Button variant="ghost" size="icon" aria-label="Back" onClick={back}>
              <ArrowLeftIcon aria-hidden />
            </Button>
            <div>
              <DialogTitle className="text-xl">Cycle Count</DialogTitle>
              <DialogDescription>{STEP_TITLES[step]}</DialogDescription>
            </div>
            <SessionChip session={session.session} watching={watching} lastSyncedAt={session.lastSyncedAt} />
            {tabReadOnly && <Badge variant="secondary">Read Only Mode</Badge>}
          </div>
          {step === "ledger" && (
            <div className="flex items-center gap-2">
              <Button variant="outline" onClick={() => void print()} disabled={printing || items.length === 0 || exportRows.length === 0}>
                <PrinterIcon aria-hidden /> Print
              </Button>
              <DropdownMenu>
                <DropdownMenuTrigger asChild>
                  <Button variant="outline" disabled={printing || items.length === 0}>
                    More <ChevronDownIcon aria-hidden />
                  </Button>
                </DropdownMenuTrigger>
                <DropdownMenuContent align="end">
                  <DropdownMenuItem disabled={exportRows.length === 0 || !!pdf} onSelect={() => void downloadPdf()}>
                    Download PDF
                  </DropdownMenuItem>
                  <DropdownMenuItem disabled={exportRows.length === 0} onSelect={() => download("csv")}>
                    Export CSV
                  </DropdownMenuItem>
                  <DropdownMenuItem disabled={exportRows.length === 0} onSelect={() => download("xlsx")}>
                    Export Excel
                  </DropdownMenuItem>
                  {!tabReadOnly && (
                    <>
                      <DropdownMenuSeparator />
                      <DropdownMenuItem variant="destructive" onSelect={() => setStartingOver(true)}>
                        Start over
                      </DropdownMenuItem>
                    </>
                  )}
                </DropdownMenuContent>
              </DropdownMenu>
              <Button onClick={openReview} disabled={!sheetAllowed}>
                Review &amp; submit
              </Button>
            </div>
          )}
        </header>

        {pdf && (
          <div className="flex items-center gap-3" data-slot="count-pdf-progress">
            <Progress value={pdf.value} label={pdf.label} className="max-w-xs" />
            <span className="text-sm">{pdf.label}</span>
            <Button variant="ghost" size="sm" onClick={() => pdf.abort.abort()}>
              Cancel
            </Button>
          </div>
        )}
        {session.conflictMessage && (
          <p role="alert" className="rounded-md border border-destructive/50 bg-destructive/10 p-2 text-sm">
            {session.conflictMessage}
          </p>
        )}
        {watching && session.session && (
          <InspectionBanner
            session={session.session}
            counted={session.session.counted_items_count ?? counted.length}
            total={session.session.total_items_count ?? items.length}
            dialogOpen={session.takeoverDialogOpen}
            takingOver={session.isTakingOver}
            onDialogOpen={session.setTakeoverDialogOpen}
            onTakeover={() => session.takeover()}
          />
        )}
        {presync.state.status === "ready" && presync.state.notice && (
          <p role="status" className="rounded-md border p-2 text-sm">
            {presync.state.notice}
          </p>
        )}
        {presync.state.status === "stale" && (
          <p role="status" data-slot="count-stale-note" className="rounded-md border border-amber-500/50 bg-amber-50 p-2 text-sm text-amber-950 dark:bg-amber-950/40 dark:text-amber-50">
            {STALE_NOTE}
          </p>
        )}

        {step === "ledger" &&
          (presync.state.status === "syncing" ? (
            <p className="py-10 text-center text-sm text-muted-foreground" role="status">
              Syncing the latest stock before you count…
            </p>
          ) : presync.state.status === "failed" ? (
            <div role="alert" className="flex flex-col items-start gap-2 rounded-md border border-destructive/50 p-4" data-slot="count-presync-failed">
              <p className="font-semibold">Couldn&apos;t sync the latest stock</p>
              <p className="text-sm">
                {presync.state.error || "Sync failed."} Counting now would measure against this till&apos;s last sync.
              </p>
              <div className="flex gap-2">
                <Button onClick={presync.retry}>Retry</Button>
                {!readOnly && (
                  <Button variant="outline" onClick={() => setAskCountAnyway(true)}>
                    Count anyway
                  </Button>
                )}
              </div>
            </div>
          ) : (
            <CountLedger
              rows={items}
              visible={visible}
              lens={lens}
              lensActive={lensActive}
              categories={buildAuditCategoryOptions(items)}
              sort={sort}
              readOnly={readOnly}
              canEditCost={canEditCost}
              canEditPrice={canEditPrice}
              loaded={draftLoaded && (items.length > 0 || products.isSuccess)}
              onLens={setLens}
              onSort={toggleSort}
              onCount={count}
              onClearCount={clearCount}
              onPrice={editPrice}
              onClearLens={() => setLens(DEFAULT_AUDIT_LENS)}
            />
          ))}

        {step === "review" && (
          <div className="flex min-h-0 flex-1 flex-col gap-4 overflow-auto">
            <CountReview
              counted={counted.length}
              adjusted={adjusted}
              freshness={freshness}
              showFreshness={showFreshness}
              canSeeQuantities={canSeeQuantities}
              acknowledged={acknowledged}
              onAcknowledge={setAcknowledged}
            />
            <div className="flex gap-2">
              <Button variant="outline" onClick={() => setStep("ledger")}>
                Back
              </Button>
              <Button onClick={() => void submitAudit()} disabled={submitDisabled}>
                {readOnly ? "Read Only Mode" : submit.isPending ? "Submitting..." : "Submit audit"}
              </Button>
            </div>
          </div>
        )}

        {step === "done" && done && (
          <div className="flex flex-col items-center gap-3 py-10 text-center" data-slot="count-done">
            <p className="text-xl font-semibold">Audit submitted</p>
            <p className="text-sm text-muted-foreground">
              {done.counted} items counted · {done.adjusted} adjusted
            </p>
            <Button onClick={onClose}>Close Audit</Button>
          </div>
        )}

        {printing && (
          <div className="sr-only" aria-hidden>
            <div ref={printSheet} data-slot="count-print-sheet">
              <h1>
                {storeName} - {AUDIT_SHEET_TITLE}
              </h1>
              <p>{lensText}</p>
              <table>
                <thead>
                  <tr>
                    {printTable.headers.map((header) => (
                      <th key={header}>{header}</th>
                    ))}
                  </tr>
                </thead>
                <tbody>
                  {printTable.rows.map((row) => (
                    <tr key={row["#"]}>
                      {printTable.headers.map((header) => (
                        <td key={header}>{String(row[header as keyof typeof row] ?? "")}</td>
                      ))}
                    </tr>
                  ))}
                </tbody>
              </table>
            </div>
          </div>
        )}

        <ConfirmDialog
          open={askCountAnyway}
          onOpenChange={setAskCountAnyway}
          title="Count without the latest stock?"
          description={COUNT_ANYWAY_TEXT}
          confirmLabel="Count anyway"
          cancelLabel="Go back"
          onConfirm={presync.countAnyway}
        />
        <ConfirmDialog
          open={leaving}
          onOpenChange={setLeaving}
          title="Leave this cycle count?"
          description={`${edited} row(s) have been edited but not submitted yet. They stay saved on this device, so reopening Cycle Count picks up exactly where you left off. Nothing has been posted to stock.`}
          confirmLabel="Leave count"
          cancelLabel="Keep counting"
          variant="default"
          onConfirm={onClose}
        />
        <ConfirmDialog
          open={startingOver}
          onOpenChange={setStartingOver}
          title="Start this count over?"
          description={`Every tick and figure entered so far is cleared and the sheet reloads at the system's current stock levels${edited > 0 ? ` — including ${edited} edited row(s)` : ""}. Nothing that has already been submitted is affected.`}
          confirmLabel="Start over"
          cancelLabel="Keep counting"
          onConfirm={startOver}
        />
      </DialogContent>
    </Dialog>
  );
}
