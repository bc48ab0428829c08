import path from "node:path";
import { defineConfig } from "vitest/config";

// Front-end logic and the cloud stand-in, in Node against real SQLite.
export default defineConfig({
  resolve: { alias: { "@": path.resolve(import.meta.dirname, "frontend") } },
  test: {
    include: ["frontend/**/*.test.{ts,tsx}", "devcloud/**/*.test.ts", "context/**/*.test.ts"],
    exclude: ["**/node_modules/**", "frontend/out/**", "frontend/.next/**"],
    environment: "node",
    setupFiles: ["frontend/testing/offline-network.ts"],
    testTimeout: 20_000,
  },
});
