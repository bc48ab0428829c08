// Test-only page of one till for the replication tests: the till harness over the browser engine,
// and the frame's toast area. The test stores the API address, the token and the active store
// before the page loads.
import { createRoot } from "react-dom/client";
import { Toaster } from "../../../frontend/foundation/frame/toaster";
import { openTill } from "../../lib/till-harness";

window.till = openTill();

createRoot(document.getElementById("root")!).render(
  <>
    <main className="p-6">
      <h1 className="text-xl font-semibold">Till</h1>
    </main>
    <Toaster />
  </>,
);
