/**
 * The first local administrator of a linked device whose setup sync found no staff. The rows are
 * written here first, unsynced, with their change-queue rows, so they reach the cloud with the next
 * sync; they are written directly, not through the record writes, and carry no audit rows.
 */
import { addToSyncQueue } from "@/data/change-queue";
import { generateId, transaction } from "@/data/db";
import { hashPin } from "../pin-hash";

export interface LocalAdministrator {
  /** A store already on the device, else a new one is made. */
  existingStoreId: string | null;
  storeName: string;
  firstName: string;
  lastName: string;
  username: string;
  email: string | null;
  pin: string;
}

/** Writes the store (made or renamed) and its administrator; answers the store's and the user's ids. */
export async function writeLocalAdministrator(admin: LocalAdministrator, now: string = new Date().toISOString()): Promise<{ storeId: string; userId: string }> {
  const userId = generateId();
  const storeId = admin.existingStoreId ?? generateId();
  const pin = await hashPin(admin.pin);
  await transaction(async (tx) => {
    if (admin.existingStoreId) {
      await tx.execute("UPDATE stores SET name = ?, is_initialized = 1, updated_at = ? WHERE id = ?", [admin.storeName, now, storeId]);
      await addToSyncQueue("stores", storeId, "UPDATE", { id: storeId, name: admin.storeName, is_initialized: 1, updated_at: now }, tx);
    } else {
      await tx.execute(
        `INSERT INTO stores (id, name, is_initialized, created_at, updated_at, _synced, auto_sync_enabled, auto_sync_interval)
         VALUES (?, ?, 1, ?, ?, 0, 1, 30)`,
        [storeId, admin.storeName, now, now],
      );
      await addToSyncQueue(
        "stores",
        storeId,
        "INSERT",
        { id: storeId, name: admin.storeName, is_initialized: 1, created_at: now, updated_at: now, auto_sync_enabled: 1, auto_sync_interval: 30 },
        tx,
      );
    }
    const user = {
      id: userId,
      first_name: admin.firstName,
      last_name: admin.lastName,
      username: admin.username,
      email: admin.email,
      pin,
      role: "admin",
      store_id: storeId,
      is_active: 1,
      created_at: now,
      updated_at: now,
    };
    await tx.execute(
      `INSERT INTO users (id, first_name, last_name, username, email, pin, role, store_id, is_active, created_at, updated_at, _synced)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, 0)`,
      [userId, user.first_name, user.last_name, user.username, user.email, pin, user.role, storeId, now, now],
    );
    await addToSyncQueue("users", userId, "INSERT", user, tx);
    tx.touch("stores");
    tx.touch("users");
    tx.touch("_sync_queue");
  });
  return { storeId, userId };
}
