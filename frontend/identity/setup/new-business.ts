/**
 * A new business from the first-run setup. The cloud makes the account, its store and the owner;
 * this device then gets the store row and its first administrator written straight into the
 * database as already synced, with no change-queue rows, since both already exist in the cloud.
 */
import { setActiveStoreId, transaction } from "@/data/db";
import { setStoredActiveStoreId } from "@/foundation/storage/named-keys";
import { ApiError, apiClient, setToken, withNetworkRetry, type CloudStore, type TokenAnswer } from "@/sync";
import { hashPin } from "../pin-hash";

export const STORE_TYPES = [
  { value: "pharmacy", label: "Pharmacy" },
  { value: "supermarket", label: "Supermarket" },
  { value: "grocery", label: "Grocery" },
  { value: "general", label: "General Store" },
] as const;

export const NO_CLOUD_STORE_MESSAGE = "Account created, but no store was returned. Please contact support.";
const EMAIL_TAKEN = /email.*already.*taken/i;

export interface NewBusinessDetails {
  storeName: string;
  storeType: string;
  email: string;
  phone: string;
  password: string;
  firstName: string;
  lastName: string;
  username: string;
  pin: string;
}

/** A cloud account waiting to become this device's store and administrator. */
export interface PendingAccount {
  store: CloudStore;
  userId: string;
  firstName: string;
  lastName: string;
  username: string;
  email: string;
  pin: string;
  hashedPin: string;
  storeName: string;
  storeType: string;
}

/** A failure whose message is the text the setup shows as it is. */
export class SetupRefusal extends Error {
  override name = "SetupRefusal";
}

function tokenOf(answer: TokenAnswer | undefined): { token: string; userId: string } {
  const userId = answer?.user?.id;
  if (!answer?.token || userId === undefined || userId === null || userId === "") throw new Error("The cloud answered without an account");
  return { token: answer.token, userId: String(userId) };
}

/** Registers the business; an e-mail the cloud already knows signs in with the given password instead. */
async function registerOrSignIn(details: NewBusinessDetails): Promise<{ token: string; userId: string }> {
  try {
    const answer = await withNetworkRetry(() =>
      apiClient.register({
        first_name: details.firstName,
        last_name: details.lastName,
        email: details.email,
        username: details.username,
        pin: details.pin,
        password: details.password,
        store_name: details.storeName,
        store_type: details.storeType,
        phone: details.phone,
      }),
    );
    return tokenOf(answer);
  } catch (error) {
    if (!(error instanceof ApiError && error.status === 422 && EMAIL_TAKEN.test(error.message))) throw error;
    return tokenOf(await withNetworkRetry(() => apiClient.login(details.email, details.password)));
  }
}

/** The cloud half: account, token stored, the account's first store. Throws on any refusal. */
export async function createCloudBusiness(details: NewBusinessDetails): Promise<PendingAccount> {
  const { token, userId } = await registerOrSignIn(details);
  setToken(token);
  const stores = await withNetworkRetry(() => apiClient.getStores());
  const store = Array.isArray(stores) ? stores[0] : undefined;
  if (!store) throw new SetupRefusal(NO_CLOUD_STORE_MESSAGE);
  return {
    store,
    userId,
    firstName: details.firstName,
    lastName: details.lastName,
    username: details.username,
    email: details.email,
    pin: details.pin,
    hashedPin: await hashPin(details.pin),
    storeName: details.storeName,
    storeType: details.storeType,
  };
}

/** The device half: the store row and its administrator as synced rows, then the store made active. */
export async function writeNewAccountRows(pending: PendingAccount, now: string = new Date().toISOString()): Promise<void> {
  const storeId = String(pending.store.id);
  await transaction(async (tx) => {
    await tx.execute(
      `INSERT INTO stores (id, name, store_type, is_initialized, created_at, updated_at, _synced, auto_sync_enabled, auto_sync_interval)
       VALUES (?, ?, ?, 1, ?, ?, 1, 1, 30)`,
      [storeId, String(pending.store.name ?? pending.storeName), pending.storeType, now, now],
    );
    await tx.execute(
      `INSERT INTO users (id, first_name, last_name, username, email, pin, role, store_id, is_active, created_at, updated_at, _synced)
       VALUES (?, ?, ?, ?, ?, ?, 'admin', ?, 1, ?, ?, 1)`,
      [pending.userId, pending.firstName, pending.lastName, pending.username, pending.email || null, pending.hashedPin, storeId, now, now],
    );
    tx.touch("stores");
    tx.touch("users");
  });
  setStoredActiveStoreId(storeId);
  setActiveStoreId(storeId);
}
