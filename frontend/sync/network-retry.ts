// Retries a cloud call that failed on the way (network down, connection dropped), never one the
// server answered: a wrong password is reported after one attempt, a flaky network gets three.
import { hasHttpStatus } from "./api-error";

export interface NetworkRetryOptions {
  attempts?: number;
  baseDelayMs?: number;
}

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export async function withNetworkRetry<T>(fn: () => Promise<T>, { attempts = 3, baseDelayMs = 500 }: NetworkRetryOptions = {}): Promise<T> {
  for (let attempt = 1; ; attempt++) {
    try {
      return await fn();
    } catch (error) {
      if (hasHttpStatus(error) || attempt >= attempts) throw error;
      await wait(baseDelayMs * 2 ** (attempt - 1));
    }
  }
}
