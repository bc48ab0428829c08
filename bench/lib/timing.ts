// Timing helpers of the benchmarks: one run in milliseconds, and the fastest of several.

export async function timed(work: () => Promise<unknown>): Promise<number> {
  const started = performance.now();
  await work();
  return performance.now() - started;
}

/** The fastest of `rounds` runs of `work`, which answers its own milliseconds. */
export async function fastestOf(rounds: number, work: () => Promise<number>): Promise<number> {
  let fastest = Infinity;
  for (let round = 0; round < rounds; round++) fastest = Math.min(fastest, await work());
  return fastest;
}
