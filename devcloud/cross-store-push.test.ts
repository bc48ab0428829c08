// @vitest-environment jsdom
// A till that holds several stores of its account (a transfer writes rows of both) pushes each row
// under the store it names, whatever store the push is sent for.
import { describe, expect, it } from "vitest";
import { signedInOwner, useDevCloud } from "./testing";

const served = useDevCloud();

async function push(token: string, storeId: string, changes: Record<string, unknown>[]) {
  const response = await fetch(`${served.cloud.apiUrl}/app/sync/push`, {
    method: "POST",
    headers: { "Content-Type": "application/json", Authorization: `Bearer ${token}`, "X-Store-Id": storeId, "X-Device-Id": "till-a" },
    body: JSON.stringify({ changes }),
  });
  return (await response.json()) as { failed: { record_id: string; reason: string }[] };
}

describe("pushing rows of another store of the account", () => {
  it("keeps them under the store they name, finds them again for a change without its store, and refuses a store of another account", async () => {
    const owner = signedInOwner(served.cloud);
    const branch = served.cloud.test.seedStore(owner.accountId, { name: "Ikeja Branch" });
    const stranger = signedInOwner(served.cloud);
    const movement = { id: "m-in", stock_batch_id: "b-dest", product_id: "p-dest", movement_type: "transfer_in", quantity: 6, status: "needs_review", _version: 1 };

    const answer = await push(owner.token, owner.store.id, [
      { id: 1, table_name: "stock_movements", record_id: "m-out", operation: "INSERT", payload: { ...movement, id: "m-out", movement_type: "transfer_out", quantity: -6, store_id: owner.store.id } },
      { id: 2, table_name: "stock_movements", record_id: "m-in", operation: "INSERT", payload: { ...movement, store_id: branch.id } },
      { id: 3, table_name: "stock_movements", record_id: "m-in", operation: "UPDATE", payload: { status: "reviewed", _version: 1 } },
      { id: 4, table_name: "stock_movements", record_id: "m-away", operation: "INSERT", payload: { ...movement, id: "m-away", store_id: stranger.store.id } },
    ]);

    expect(answer.failed).toEqual([expect.objectContaining({ record_id: "m-away", reason: "other" })]);
    expect(served.cloud.test.syncRecords(branch.id, "stock_movements").map((record) => [record.record_id, record.data.status, record.version])).toEqual([["m-in", "reviewed", 2]]);
    expect(served.cloud.test.syncRecords(owner.store.id, "stock_movements").map((record) => record.record_id)).toEqual(["m-out"]);
    expect(served.cloud.test.syncRecords(stranger.store.id, "stock_movements")).toEqual([]);
  });
});
