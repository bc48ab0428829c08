// Masks secrets in anything that leaves the device as diagnostics.

const SECRET_NAME_PARTS = ["password", "token", "pin", "newpassword", "oldpassword", "credentials", "code"];
const MASK = "********";
const MAX_LIST_ELEMENTS = 10;

function isSecretName(name: string): boolean {
  const lower = name.toLowerCase();
  return SECRET_NAME_PARTS.some((part) => lower.includes(part));
}

function sanitizeValue(value: unknown): unknown {
  if (Array.isArray(value)) {
    if (value.length > MAX_LIST_ELEMENTS) {
      return [`Array(${value.length})`, ...value.slice(0, 3).map(sanitizeValue), "...truncated"];
    }
    return value.map(sanitizeValue);
  }
  if (value !== null && typeof value === "object") {
    const copy: Record<string, unknown> = {};
    for (const [name, field] of Object.entries(value)) {
      copy[name] = isSecretName(name) ? MASK : field !== null && typeof field === "object" ? sanitizeValue(field) : field;
    }
    return copy;
  }
  return value;
}

/**
 * A copy of `value` with every field whose name suggests a secret masked, at any depth; long lists
 * are cut. Text is parsed as JSON first (text that is no JSON comes back as it is).
 */
export function sanitizePayload(value: unknown): unknown {
  if (value === null || value === undefined || value === "") return value;
  try {
    if (typeof value === "string") {
      let parsed: unknown;
      try {
        parsed = JSON.parse(value);
      } catch {
        return value;
      }
      return sanitizeValue(parsed);
    }
    return sanitizeValue(value);
  } catch {
    return value;
  }
}
