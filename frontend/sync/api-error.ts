// The error a cloud call throws when the server answered with a failure status.

export class ApiError extends Error {
  override name = "ApiError";
  /** The HTTP status of the answer. */
  readonly status: number;
  /** The server's `code` field, when it sent one. */
  readonly code: unknown;

  constructor(message: string, status: number, code?: unknown) {
    super(message);
    this.status = status;
    this.code = code;
  }
}

/** The answer body's `message`, else "HTTP error! status: <status>". */
export function failureMessage(body: Record<string, unknown>, status: number): string {
  return typeof body.message === "string" && body.message !== "" ? body.message : `HTTP error! status: ${status}`;
}

/** The API error for a failure answer: its message, then " - " and the server's `error` field. */
export function apiErrorFrom(body: Record<string, unknown>, status: number): ApiError {
  let message = failureMessage(body, status);
  if (body.error !== undefined && body.error !== null) {
    message += ` - ${typeof body.error === "string" ? body.error : JSON.stringify(body.error)}`;
  }
  return new ApiError(message, status, body.code);
}

/** True for an error that carries an HTTP status: the server answered. */
export function hasHttpStatus(error: unknown): error is { status: number } {
  return typeof (error as { status?: unknown } | null)?.status === "number";
}
