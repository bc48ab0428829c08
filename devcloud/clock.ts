// The stand-in's clock: real time unless a test sets it, so expiry can be tested without waiting.

export class Clock {
  private fixed: number | null = null;
  private offset = 0;

  now(): number {
    return this.fixed ?? Date.now() + this.offset;
  }

  iso(offsetMs = 0): string {
    return new Date(this.now() + offsetMs).toISOString();
  }

  /** Stops the clock at `epochMs`. */
  set(epochMs: number): void {
    this.fixed = epochMs;
  }

  /** Moves the clock forward (a stopped clock stays stopped). */
  advance(ms: number): void {
    if (this.fixed !== null) this.fixed += ms;
    else this.offset += ms;
  }

  /** Back to real time. */
  useReal(): void {
    this.fixed = null;
    this.offset = 0;
  }
}
