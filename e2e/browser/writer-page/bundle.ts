// The writer page: the browser database engine alone, for the tests of its writer lock, saves and backups.
import path from "node:path";
import { bundleTestPage } from "../../lib/test-page";

export function bundleWriterPage(): Promise<string> {
  return bundleTestPage({ name: "writer", entry: path.join(import.meta.dirname, "writer-page.ts"), withSqlEngine: true });
}
