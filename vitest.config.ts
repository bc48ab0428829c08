import path from "node:path";
import { defineConfig } from "vitest/config";

// Front-end logic and the cloud stand-in, in Node against real SQLite.
export default defineConfig({
  resolve: { alias: { "@": path.resolve(import.meta.dirname, "frontend") } },
  test: {
    include: ["frontend/**/*.test.{ts,tsx}", "devcloud/**/*.test.ts", "context/**/*.test.ts"],
    exclude: ["**/node_modules/**", "frontend/out/**", "frontend/.next/**"],
    environment: "node",
    reporters: ["default", path.resolve(import.meta.dirname, "scripts/lib/vitest-report.ts")],
    setupFiles: ["frontend/testing/offline-network.ts", "frontend/testing/dom-waits.ts"],
    testTimeout: 20_000,
  },
});
