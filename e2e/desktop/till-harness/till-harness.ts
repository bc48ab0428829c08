// Bundled only for the desktop tests and run inside the real program's page: the till harness over
// the host's SQL service and kelvora.db, handed to the test as `window.till`.
import { openTill } from "../../lib/till-harness";

window.till = openTill();
