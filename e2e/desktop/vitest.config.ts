import { defineConfig } from "vitest/config";

// Desktop end to end: the real program in a real window, one at a time (the single-instance
// name on the session bus is shared by every launch).
export default defineConfig({
  test: {
    include: ["e2e/desktop/**/*.e2e.ts"],
    environment: "node",
    // A real browser or window on a loaded machine can miss a beat; a failing test runs once more.
    retry: 1,
    testTimeout: 90_000,
    hookTimeout: 60_000,
    fileParallelism: false,
  },
});
