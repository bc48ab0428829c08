import { MAX_FINGERPRINT_LENGTH } from "./limits";

/**
 * The identity of a kind of error: area, message and the first stack line that names where it was
 * thrown. Two reports from the same place with the same message share it.
 */
export function crashFingerprint(area: string | undefined, message: string, stack: string): string {
  const location =
    stack
      .split("\n")
      .map((line) => line.trim())
      .find((line) => line !== "" && !line.startsWith("Error")) ?? "";
  return `${area ?? ""}|${message}|${location}`.slice(0, MAX_FINGERPRINT_LENGTH);
}
