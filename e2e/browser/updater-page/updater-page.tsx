// The updater's corner alone, bundled only for the browser tests, on a page whose host object the
// test sets before this script runs (a mobile host, whose database is not needed here).
import { createRoot } from "react-dom/client";
import { Toaster } from "sonner";
import { AutoUpdater } from "../../../frontend/foundation/updater/auto-updater";

createRoot(document.getElementById("root")!).render(
  <>
    <AutoUpdater />
    <Toaster />
  </>,
);
