"use client";

/**
 * The "Requested Products" tab: what customers asked for, most asked first, with search, status
 * chips, copy, "Mark Ordered" and delete. One action runs at a time; its row shows a spinner.
 * `?action=add` opens the log dialog once and leaves the address.
 */
import { useQuery } from "@tanstack/react-query";
import { usePathname, useRouter, useSearchParams } from "next/navigation";
import { CheckIcon, CopyIcon, Loader2Icon, PackageSearchIcon, Trash2Icon } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";
import { toast } from "sonner";
import { cn } from "@/foundation/format/cn";
import { formatDateToDDMMYYYY } from "@/foundation/format/dates";
import { queryKeys } from "@/foundation/query/query-keys";
import { genericFuzzySearch } from "@/foundation/search";
import {
  Badge,
  Button,
  ChoiceChips,
  EmptyState,
  SearchInput,
  Table,
  TableBody,
  TableCell,
  TableHead,
  TableHeader,
  TableRow,
  useMediaQuery,
} from "@/foundation/ui";
import { normalizeRole, useAuth } from "@/identity";
import { usePullToRefreshHandler } from "@/shell/pull-to-refresh";
import { RequestItemDialog } from "./request-item-dialog";
import { deleteRequestedProduct, getRequestedProducts, markRequestedProductAsOrdered, type RequestedProduct } from "./requested-products";

type StatusChip = "all" | "pending" | "ordered";
const CHIPS: { value: StatusChip; label: string }[] = [
  { value: "all", label: "All" },
  { value: "pending", label: "Pending" },
  { value: "ordered", label: "Ordered" },
];

const HIGH_QUANTITY = 5;

const askedBy = (request: RequestedProduct) => request.requested_by_customer || "Anonymous";
const quantityOf = (request: RequestedProduct) => request.quantity || 1;
const countText = (count: number) => `${count} ${count === 1 ? "request" : "requests"}`;

function StatusBadge({ status }: { status: string }) {
  return status === "ordered" ? <Badge variant="secondary">Ordered</Badge> : <Badge>Pending</Badge>;
}

export function RequestedProductsTab() {
  const { user } = useAuth();
  const isAuditor = normalizeRole(user?.role) === "auditor";
  const wide = useMediaQuery("(min-width: 768px)");
  const requests = useQuery({ ...queryKeys.requestedProducts.all(), queryFn: () => getRequestedProducts("all") });
  const [search, setSearch] = useState("");
  const [chip, setChip] = useState<StatusChip>("all");
  const [dialogOpen, setDialogOpen] = useState(false);
  const [busyId, setBusyId] = useState<string | null>(null);
  const busy = useRef(false);

  // The header's "Request Product" links here with `?action=add` while the tab is already open.
  const router = useRouter();
  const pathname = usePathname();
  const params = useSearchParams();
  const addAsked = params.get("action") === "add";
  useEffect(() => {
    if (!addAsked) return;
    setDialogOpen(true);
    const next = new URLSearchParams(params.toString());
    next.delete("action");
    const rest = next.toString();
    router.replace(rest ? `${pathname}?${rest}` : pathname, { scroll: false });
  }, [addAsked, params, pathname, router]);
  usePullToRefreshHandler(() => requests.refetch());

  const shown = useMemo(() => {
    const byStatus = (requests.data ?? []).filter((request) => chip === "all" || request.status === chip);
    return genericFuzzySearch(search, byStatus, ["product_name", "requested_by_customer"]).results;
  }, [requests.data, chip, search]);

  /** Runs one action on a row; ignored while another runs. */
  const act = async (request: RequestedProduct, work: (id: string) => Promise<void>, done: string) => {
    if (busy.current) return;
    busy.current = true;
    setBusyId(request.id);
    try {
      await work(request.id);
      toast.success(done);
    } catch (error) {
      console.error("The request action failed", error);
      toast.error("An error occurred");
    } finally {
      busy.current = false;
      setBusyId(null);
    }
  };
  const markOrdered = (request: RequestedProduct) => act(request, markRequestedProductAsOrdered, "Marked as ordered");
  const remove = (request: RequestedProduct) => act(request, deleteRequestedProduct, "Request removed");
  const copy = async (name: string) => {
    try {
      await navigator.clipboard.writeText(name);
      toast.success("Copied to clipboard");
    } catch {
      toast.error("An error occurred");
    }
  };

  const onDialogChange = (open: boolean) => {
    setDialogOpen(open);
    if (!open) void requests.refetch();
  };

  const deleteButton = (request: RequestedProduct) => (
    <Button type="button" size="icon" variant="ghost" aria-label="Delete request" disabled={busyId !== null} onClick={() => void remove(request)}>
      <Trash2Icon />
    </Button>
  );
  const spinner = <Loader2Icon className="size-4 animate-spin text-muted-foreground" aria-label="Working" role="img" />;

  let list;
  if (requests.isLoading) {
    list = <p className="p-4 text-sm text-muted-foreground">Loading requests...</p>;
  } else if (shown.length === 0) {
    list = (
      <EmptyState
        icon={PackageSearchIcon}
        title="No requested products found"
        action={isAuditor ? undefined : { label: "Request a Product", onClick: () => setDialogOpen(true) }}
      />
    );
  } else if (wide) {
    list = (
      <Table>
        <TableHeader>
          <TableRow>
            <TableHead>Product Name</TableHead>
            <TableHead>Requested By</TableHead>
            <TableHead>Quantity / Requests</TableHead>
            <TableHead>Status</TableHead>
            <TableHead>Date</TableHead>
            <TableHead>Actions</TableHead>
          </TableRow>
        </TableHeader>
        <TableBody>
          {shown.map((request) => (
            <TableRow key={request.id} data-request-id={request.id}>
              <TableCell>
                <span className="flex items-center gap-1 font-medium">
                  {request.product_name}
                  <Button type="button" size="icon" variant="ghost" className="size-7" aria-label="Copy to clipboard" onClick={() => void copy(request.product_name)}>
                    <CopyIcon />
                  </Button>
                </span>
                {request.notes && <span className="block text-xs text-muted-foreground">Note: {request.notes}</span>}
              </TableCell>
              <TableCell>{askedBy(request)}</TableCell>
              <TableCell>
                <span className={cn("block", quantityOf(request) > HIGH_QUANTITY && "font-semibold text-amber-800 dark:text-amber-200")}>
                  Qty: {quantityOf(request)}
                </span>
                <span className="block text-xs text-muted-foreground">{countText(request.request_count)}</span>
              </TableCell>
              <TableCell>
                <StatusBadge status={request.status} />
              </TableCell>
              <TableCell>{formatDateToDDMMYYYY(request.created_at)}</TableCell>
              <TableCell>
                <span className="flex items-center gap-1">
                  {busyId === request.id && spinner}
                  {request.status === "pending" && (
                    <Button type="button" size="sm" variant="outline" disabled={busyId !== null} onClick={() => void markOrdered(request)}>
                      Mark Ordered
                    </Button>
                  )}
                  {deleteButton(request)}
                </span>
              </TableCell>
            </TableRow>
          ))}
        </TableBody>
      </Table>
    );
  } else {
    list = (
      <ul className="grid gap-2">
        {shown.map((request) => (
          <li key={request.id} data-request-id={request.id} className="flex items-start justify-between gap-2 rounded-lg border p-3">
            <div className="grid min-w-0 gap-0.5">
              <span className="font-medium">{request.product_name}</span>
              {request.notes && <span className="text-xs text-muted-foreground">Note: {request.notes}</span>}
              <span className="text-xs text-muted-foreground">
                {askedBy(request)} · Qty {quantityOf(request)} · {countText(request.request_count)}
              </span>
              <span className="text-xs text-muted-foreground">{formatDateToDDMMYYYY(request.created_at)}</span>
            </div>
            <div className="flex shrink-0 items-center gap-1">
              {busyId === request.id && spinner}
              <StatusBadge status={request.status} />
              {request.status === "pending" && (
                <Button type="button" size="icon" variant="ghost" aria-label="Mark as ordered" disabled={busyId !== null} onClick={() => void markOrdered(request)}>
                  <CheckIcon />
                </Button>
              )}
              {deleteButton(request)}
            </div>
          </li>
        ))}
      </ul>
    );
  }

  return (
    <div className="grid gap-3" data-slot="requested-products">
      <div className="flex flex-col gap-2 sm:flex-row sm:items-center">
        <SearchInput className="sm:w-72" value={search} onChange={setSearch} placeholder="Search requested items..." />
        <ChoiceChips label="Request status" options={CHIPS} value={chip} onValueChange={(value) => setChip(value as StatusChip)} />
      </div>
      {list}
      <RequestItemDialog open={dialogOpen} onOpenChange={onDialogChange} />
    </div>
  );
}
