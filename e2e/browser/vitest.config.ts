import { defineConfig } from "vitest/config";

// Browser end to end: the static export served on loopback, driven in headless chromium.
export default defineConfig({
  test: {
    include: ["e2e/browser/**/*.e2e.ts"],
    environment: "node",
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: true,
  },
});
