import path from "node:path";
import { defineConfig } from "vitest/config";

// Browser end to end: the static export served on loopback, driven in headless chromium.
export default defineConfig({
  test: {
    include: ["e2e/browser/**/*.e2e.ts"],
    environment: "node",
    reporters: ["default", path.resolve(import.meta.dirname, "../../scripts/lib/vitest-report.ts")],
    // A real browser or window on a loaded machine can miss a beat; a failing test runs once more.
    retry: 1,
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: true,
  },
});
