// A desktop device prepared as a till is at the start of a shift: the program has run once (so
// kelvora.db exists with its schema), a user is stored as the last one signed in with their tile,
// and the database holds what the test seeds. The next start opens locked on that user's PIN.
import path from "node:path";
import { sqlite3 } from "./sqlite-shell";
import { DesktopSession, type UserDirs } from "./webdriver";

export interface StoredUser {
  id: string;
  first_name: string;
  last_name: string;
  username: string;
  role: string;
  store_id: string;
}

/**
 * Stores `user` in the window as the last user signed in, with their tile; the next start opens
 * locked on their PIN. The first-run tour counts as done: its overlay would take the test's clicks.
 */
export async function storeSignedInUser(session: DesktopSession, user: StoredUser): Promise<void> {
  await session.execute(
    `localStorage.setItem("kelvo_user", arguments[0]); localStorage.setItem("kelvo_recent_users", arguments[1]); localStorage.setItem("kelvo_client_tour_completed", "true");`,
    JSON.stringify(user),
    JSON.stringify([{ ...user, last_login: "2026-12-01T08:00:00.000Z" }]),
  );
}

/** Prepares the device in `dirs` and answers the path of its kelvora.db. */
export async function prepareDeviceWithStoredUser(dirs: UserDirs, user: StoredUser, seedSql: string): Promise<string> {
  const session = await DesktopSession.start({ dirs });
  try {
    await session.waitForFrameStart();
    await storeSignedInUser(session, user);
  } finally {
    await session.close();
  }
  const database = path.join(dirs.config, "com.brantwell.kelvora", "kelvora.db");
  sqlite3(database, seedSql);
  return database;
}
