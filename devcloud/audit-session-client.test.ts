// @vitest-environment jsdom
// The till's side of the shared count session against the stand-in: joining, watching, taking
// over, uploads, the queued completions and abandonments and when the queue drops them.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { query } from "../frontend/data/db";
import type { TestDatabase } from "../frontend/data/testing/test-database";
import { getDeviceId } from "../frontend/sync/device-identity";
import { useStockAuditDraftStore } from "../frontend/stock/audit-drafts";
import type { AuditCountRow } from "../frontend/stock/audit-rows";
import { AuditSessionController, type AuditSessionHooks } from "../frontend/stock/audit-session";
import { AUDIT_SESSION_PENDING_OPS_KEY, flushAuditSessionOps, pendingAuditSessionIds, queueAuditSessionOp } from "../frontend/stock/audit-session-queue";
import { closeOwnerTill, openOwnerTill } from "./sync-testing";
import { useDevCloud } from "./testing";

const served = useDevCloud();
let till: Awaited<ReturnType<typeof openOwnerTill>>;
let db: TestDatabase | undefined;

beforeEach(async () => {
  till = await openOwnerTill(served.cloud, "browser");
  db = till.db;
});
afterEach(() => closeOwnerTill(db));

const row = (id: string, fields: Partial<AuditCountRow> = {}): AuditCountRow => ({ id, name: id, sku: `SKU-${id}`, category: "Uncategorized", systemQty: 5, ...fields });

function controllerWith(rows: () => AuditCountRow[]) {
  const merged: unknown[] = [];
  const toasts: string[] = [];
  const hooks: AuditSessionHooks = {
    mergeItems: (items) => merged.push(items),
    currentRows: rows,
    isTabReadOnly: () => false,
    toastError: (message) => toasts.push(message),
    toastSuccess: (message) => toasts.push(message),
  };
  return { controller: new AuditSessionController(till.owner.store.id, hooks), merged, toasts };
}

/** Another till of the same account, speaking to the stand-in directly. */
async function otherTill(route: string, body: unknown) {
  const response = await fetch(`${served.cloud.apiUrl}${route}`, {
    method: "POST",
    headers: { "Content-Type": "application/json", Authorization: `Bearer ${till.owner.token}`, "X-Store-Id": till.owner.store.id, "X-Device-Id": "KLV-OTHER", "X-Device-Label": "Front till" },
    body: JSON.stringify(body),
  });
  return { status: response.status, body: (await response.json()) as Record<string, any> };
}

const sessions = () => served.cloud.test.auditSessions(till.owner.store.id) as Record<string, any>[];

describe("the count session of this till", () => {
  it("starts one with every row, uploads counted rows 1500 ms after the last change, and completes through the queue", async () => {
    const rows = [row("a"), row("b")];
    const { controller } = controllerWith(() => rows);
    await controller.initSession(rows);
    expect(served.cloud.test.requests({ method: "POST", path: "/app/audit-sessions" })).toHaveLength(1);
    expect(controller.state).toMatchObject({ isLoading: false, isReadOnly: false, session: { active_till_id: getDeviceId(), total_items_count: 2 } });

    controller.queueSync([row("a", { countedQty: 3, counted: true, baselineQty: 5 }), row("b")]);
    controller.queueSync([row("a", { countedQty: 4, counted: true, baselineQty: 5 }), row("b")]);
    const uploads = () => served.cloud.test.requests({ path: `/app/audit-sessions/${controller.state.session!.id}/sync-items` });
    await vi.waitFor(() => expect(uploads()).toHaveLength(1), { timeout: 4000 });
    expect(uploads()[0].body).toMatchObject({ till_id: getDeviceId(), lease_version: 1, items: [{ product_id: "a", counted_quantity: 4, system_quantity: 5, counted: true }] });

    // Offline at the end: the completion waits in the queue and goes out on the next flush.
    const cut = served.cloud.test.addFault({ kind: "refuse" });
    await controller.complete("audit-1");
    expect(controller.state.session).toBeNull();
    expect(JSON.parse(localStorage.getItem(AUDIT_SESSION_PENDING_OPS_KEY)!)).toMatchObject([{ kind: "complete", submittedStockAuditId: "audit-1", leaseVersion: 1 }]);
    served.cloud.test.removeFault(cut);
    await flushAuditSessionOps();
    expect(localStorage.getItem(AUDIT_SESSION_PENDING_OPS_KEY)).toBeNull();
    expect(sessions()[0]).toMatchObject({ status: "completed", submitted_stock_audit_id: "audit-1" });
    controller.dispose();
  });

  it("watches another till's session read-only until it takes it over, which the other till's next call feels", async () => {
    const started = await otherTill("/app/audit-sessions", { items: [{ product_id: "a", system_quantity: 5, counted_quantity: 2, counted: true, counted_at: "2026-12-20T10:00:00Z" }] });
    const { controller, merged, toasts } = controllerWith(() => [row("a")]);
    await controller.initSession([row("a")]);
    expect(controller.state).toMatchObject({ isReadOnly: true, session: { active_till_name: "Front till" } });
    expect(merged).toHaveLength(1);
    expect(served.cloud.test.requests({ method: "POST", path: "/app/audit-sessions" })).toHaveLength(1);

    await controller.takeover();
    expect(controller.state).toMatchObject({ isReadOnly: false, session: { active_till_id: getDeviceId(), lease_version: 2 } });
    expect(toasts).toEqual(["Audit session taken over successfully. You now have editing rights."]);
    expect((await otherTill(`/app/audit-sessions/${started.body.session.id}/heartbeat`, { till_id: "KLV-OTHER", lease_version: 1 })).status).toBe(409);

    // Taken back by the other till: this till's next upload conflicts and it turns read-only.
    await otherTill(`/app/audit-sessions/${started.body.session.id}/takeover`, { till_id: "KLV-OTHER", till_name: "Front till" });
    controller.queueSync([row("a", { countedQty: 1, counted: true })]);
    await vi.waitFor(() => expect(controller.state.isReadOnly).toBe(true), { timeout: 4000 });
    expect(controller.state.conflictMessage).toEqual(expect.any(String));
    controller.dispose();
  });

  it("starts over: the draft row goes and the session is abandoned with its reason", async () => {
    const drafts = useStockAuditDraftStore.getState();
    useStockAuditDraftStore.setState({ drafts: {}, items: [], activeStoreId: null, loadedStoreId: null });
    drafts.setActiveStoreId(till.owner.store.id);
    await vi.waitFor(() => expect(useStockAuditDraftStore.getState().loadedStoreId).toBe(till.owner.store.id));
    useStockAuditDraftStore.getState().setItems([row("a", { countedQty: 1, counted: true })]);
    const { controller } = controllerWith(() => useStockAuditDraftStore.getState().items);
    await controller.initSession(useStockAuditDraftStore.getState().items);
    await new Promise((resolve) => setTimeout(resolve, 450));
    expect(await query("SELECT store_id FROM stock_audit_drafts")).toHaveLength(1);

    await useStockAuditDraftStore.getState().clearDraft();
    await controller.abandon("Started over");
    expect(await query("SELECT store_id FROM stock_audit_drafts")).toEqual([]);
    expect(sessions()[0]).toMatchObject({ status: "abandoned", end_reason: "Started over" });
    controller.dispose();
  });

  it("treats a session with a completion queued on this device as absent, and starts none on that attempt", async () => {
    const started = await otherTill("/app/audit-sessions", { items: [] });
    queueAuditSessionOp({ kind: "complete", sessionId: started.body.session.id, leaseVersion: 1, submittedStockAuditId: null, storeId: till.owner.store.id });
    // Its send fails for now, so it stays queued while the session is asked for.
    const { controller } = controllerWith(() => [row("a")]);
    served.cloud.test.addFault({ kind: "status", status: 500, path: `/app/audit-sessions/${started.body.session.id}/complete`, count: 1 });
    await controller.initSession([row("a")]);
    expect(controller.state).toMatchObject({ session: null, isReadOnly: false, isLoading: false });
    expect(served.cloud.test.requests({ method: "POST", path: "/app/audit-sessions" })).toHaveLength(1);
    controller.dispose();
  });
});

describe("flushing the queued session calls", () => {
  const DAY = 86_400_000;
  it.each([
    ["an accepted call", null, 0, false],
    ["a lease conflict", 409, 0, false],
    ["an unknown session", 404, 0, false],
    ["an ended session", 410, 0, false],
    ["a refused body", 422, 0, false],
    ["a recent 403", 403, 6 * DAY, true],
    ["a 403 queued over 7 days ago", 403, 8 * DAY, false],
    ["a server failure", 500, 0, true],
    ["a cut connection", "refuse", 0, true],
  ] as const)("%s: kept %s", async (_case, answer, age, kept) => {
    const started = await otherTill("/app/audit-sessions", { items: [] });
    const id = started.body.session.id;
    queueAuditSessionOp({ kind: "abandon", sessionId: id, leaseVersion: 1, reason: "Started over", storeId: till.owner.store.id }, Date.now() - age);
    if (answer === "refuse") served.cloud.test.addFault({ kind: "refuse" });
    else if (answer !== null) served.cloud.test.addFault({ kind: "status", status: answer, body: { message: "no" }, path: `/app/audit-sessions/${id}/abandon` });
    else served.cloud.test.addFault({ kind: "status", status: 200, body: { success: true }, path: `/app/audit-sessions/${id}/abandon` });
    await flushAuditSessionOps();
    expect(pendingAuditSessionIds().has(id)).toBe(kept);
    served.cloud.test.clearFaults();
  });

  it("runs one flush at a time", async () => {
    const started = await otherTill("/app/audit-sessions", { items: [] });
    queueAuditSessionOp({ kind: "abandon", sessionId: started.body.session.id, leaseVersion: 1, reason: "x", storeId: till.owner.store.id });
    const first = flushAuditSessionOps();
    expect(flushAuditSessionOps()).toBe(first);
    await first;
    expect(served.cloud.test.requests({ path: `/app/audit-sessions/${started.body.session.id}/abandon` })).toHaveLength(1);
  });
});
