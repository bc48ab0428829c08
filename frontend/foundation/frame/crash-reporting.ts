// Where the frame hands the errors it catches: the crash log, as fatal reports.
import { logCrash } from "../crash-log";

export function reportFatalError(error: unknown, context: Record<string, unknown> = {}): void {
  void logCrash(error, true, context);
}
