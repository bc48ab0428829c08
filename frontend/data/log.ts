/** Diagnostics of the data layer. Written to the console; they never interrupt the work. */
export function logDataError(message: string, error?: unknown): void {
  if (error === undefined) console.error(message);
  else console.error(message, error);
}
