// Figures taken on a shared machine mean little without its load: every benchmark that times the
// desktop window prints this line beside them.
import { loadavg } from "node:os";

export function loadAverageLine(): string {
  return `load average ${loadavg().map((load) => load.toFixed(1)).join(" ")} (1, 5, 15 min)`;
}
