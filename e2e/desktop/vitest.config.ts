import path from "node:path";
import { defineConfig } from "vitest/config";

// Desktop end to end: the real program in a real window. Each file gets its own display and
// session bus (e2e/lib/private-desktop.ts), so files run side by side; the tests of one file run
// in turn.
export default defineConfig({
  test: {
    include: ["e2e/desktop/**/*.e2e.ts"],
    environment: "node",
    reporters: ["default", path.resolve(import.meta.dirname, "../../scripts/lib/vitest-report.ts")],
    setupFiles: ["e2e/lib/private-desktop.ts"],
    // Each file in its own process: the display and bus it sets in the environment are its own.
    pool: "forks",
    fileParallelism: true,
    // Each file runs a WebKit program with its own display: a few at a time keep the machine responsive.
    maxWorkers: 6,
    // A real window on a loaded machine can miss a beat; a failing test runs once more (every
    // desktop test waits on conditions, and the run names each test that passed only on its retry).
    retry: 1,
    testTimeout: 90_000,
    hookTimeout: 60_000,
  },
});
