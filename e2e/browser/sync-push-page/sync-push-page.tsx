// Test-only page of the push in the browser engine: the frame's toast area, and the database and
// the push handed to the test through `window.kelvora`. The test stores the API address, the token
// and the active store before the page loads.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import * as db from "../../../frontend/data/db";
import { Toaster } from "../../../frontend/foundation/frame/toaster";
import { getStoredActiveStoreId } from "../../../frontend/foundation/storage/named-keys";
import { pushChanges } from "../../../frontend/sync/push";

const page = {
  db,
  push: () => pushChanges(),
  ready: db.initDatabase().then(
    () => {
      db.setActiveStoreId(getStoredActiveStoreId());
      return "open";
    },
    (error: unknown) => `failed: ${String(error)}`,
  ),
};

declare global {
  interface Window {
    kelvora: typeof page;
  }
}
window.kelvora = page;

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <main className="p-6">
      <h1 className="text-xl font-semibold">Sync</h1>
    </main>
    <Toaster />
  </StrictMode>,
);
