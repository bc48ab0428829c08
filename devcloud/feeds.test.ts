// @vitest-environment jsdom
// The stand-in's broadcasts, alerts and online orders through the front end's client: broadcasts by
// the store sent as X-Store-ID, alerts marked read per account, orders fulfilled once asked.
import { beforeEach, describe, expect, it } from "vitest";
import { apiClient } from "../frontend/sync";
import { pointClientAt, signedInOwner, useDevCloud } from "./testing";

const served = useDevCloud();
let owner: ReturnType<typeof signedInOwner>;
beforeEach(() => {
  pointClientAt(served.cloud);
  owner = signedInOwner(served.cloud);
});

describe("the feeds of the stand-in", () => {
  it("answers the broadcasts for every store and for the store named, never another account's", async () => {
    const other = served.cloud.test.seedAccount({ email: `other-${owner.store.id}@x.test`, password: "correct horse", store_name: "Other" });
    served.cloud.test.seedAnnouncement(null, { id: `all-${owner.store.id}`, type: "warning", title: "Maintenance", message: "Tonight 10pm" });
    served.cloud.test.seedAnnouncement(owner.store.id, { id: `mine-${owner.store.id}`, type: "success", title: "Welcome", message: "Hi" });
    served.cloud.test.seedAnnouncement(other.store.id, { id: `theirs-${owner.store.id}`, type: "danger", title: "Theirs", message: "No" });
    const answer = await apiClient.getBroadcasts<{ success: boolean; data: { id: string }[] }>(owner.store.id);
    expect(answer.success).toBe(true);
    const ids = answer.data.map((broadcast) => broadcast.id);
    expect(ids).toEqual(expect.arrayContaining([`all-${owner.store.id}`, `mine-${owner.store.id}`]));
    expect(ids).not.toContain(`theirs-${owner.store.id}`);
    const foreign = await apiClient.getBroadcasts<{ data: { id: string }[] }>(other.store.id);
    expect(foreign.data.map((broadcast) => broadcast.id)).not.toContain(`theirs-${owner.store.id}`);
  });

  it("lists the account's alerts and marks one read", async () => {
    served.cloud.test.seedAlert(owner.accountId, { id: `n-${owner.store.id}`, title: "Online Order #12", description: "Ada ordered", type: "online_order" });
    const [alert] = await apiClient.getNotifications<{ id: string; isRead: boolean; title: string }[]>();
    expect(alert).toMatchObject({ id: `n-${owner.store.id}`, title: "Online Order #12", isRead: false });
    await apiClient.markNotificationRead(alert.id);
    expect(served.cloud.test.alertIsRead(alert.id)).toBe(true);
    await expect(apiClient.markNotificationRead("nobody")).rejects.toThrow();
  });

  it("answers the orders and records a fulfilment", async () => {
    const id = `ord-${owner.store.id}`;
    served.cloud.test.seedOnlineOrder(owner.store.id, { id, customer_name: "Ada", total_amount: 1000, items: [] });
    const before = await apiClient.getOnlineOrders<{ orders: { id: string; order_status: string }[] }>();
    expect(before.orders).toEqual([expect.objectContaining({ id, order_status: "pending", customer_name: "Ada" })]);
    await apiClient.fulfillOnlineOrder(id);
    const after = await apiClient.getOnlineOrders<{ orders: { order_status: string }[] }>();
    expect(after.orders[0].order_status).toBe("fulfilled");
    expect(served.cloud.test.onlineOrderFulfilments().filter((fulfilment) => fulfilment.orderId === id)).toEqual([
      { orderId: id, body: { status: "fulfilled", payment_confirmed: true } },
    ]);
  });
});
