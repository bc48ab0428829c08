import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { query } from "@/data/db";
import { createTestDatabase, type TestDatabase } from "@/data/testing/test-database";
import { submitFeedback } from "./feedback";

describe("feedback from the help page", () => {
  let db: TestDatabase;
  beforeEach(() => {
    db = createTestDatabase("browser");
  });
  afterEach(() => db.cleanup());

  it("stores a pending row without a fingerprint and queues it, anonymous without a user", async () => {
    const mine = await submitFeedback({ userId: "u-ada", type: "feature", content: "Dark receipts please", email: "ada@shop.ng" });
    const theirs = await submitFeedback({ type: "bug", content: "Printer jams" });
    const rows = await query<Record<string, unknown>>(
      "SELECT id, user_id, type, content, contact_email, status, fingerprint, _synced FROM feedback ORDER BY content",
    );
    expect(rows).toEqual([
      { id: mine, user_id: "u-ada", type: "feature", content: "Dark receipts please", contact_email: "ada@shop.ng", status: "pending", fingerprint: null, _synced: 0 },
      { id: theirs, user_id: "anonymous", type: "bug", content: "Printer jams", contact_email: null, status: "pending", fingerprint: null, _synced: 0 },
    ]);
    expect(mine).toMatch(/^[0-9a-f-]{36}$/);
    const queued = await query<{ record_id: string; operation: string }>("SELECT record_id, operation FROM _sync_queue WHERE table_name = 'feedback' ORDER BY id");
    expect(queued).toEqual([
      { record_id: mine, operation: "INSERT" },
      { record_id: theirs, operation: "INSERT" },
    ]);
  });
});
