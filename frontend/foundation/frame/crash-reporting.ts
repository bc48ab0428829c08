// Where the frame hands the errors it catches. The crash log takes these over once it exists;
// until then a fatal error is written to the console so that it is never lost silently.

export function reportFatalError(error: unknown, context: Record<string, unknown> = {}): void {
  console.error("[CRASH] FATAL:", error, context);
}
