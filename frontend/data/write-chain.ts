/**
 * A first-in-first-out lock built from promises. Every transaction (and, in the browser, every
 * statement outside one) takes it, so writes never interleave.
 */
export interface WriteChain {
  /** Waits for every earlier taker, then resolves with the function that lets the next one in. */
  take(): Promise<() => void>;
  /** Settles once every taker already waiting when called has released the chain. */
  settled(): Promise<void>;
}

export function createWriteChain(): WriteChain {
  let tail: Promise<void> = Promise.resolve();
  return {
    async take() {
      const previous = tail;
      let release!: () => void;
      tail = new Promise<void>((resolve) => {
        release = resolve;
      });
      await previous;
      return release;
    },
    settled() {
      return tail;
    },
  };
}
