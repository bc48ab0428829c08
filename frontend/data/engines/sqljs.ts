/**
 * SQLite compiled for the browser. The engine is loaded once per page; its WebAssembly file is
 * fetched from the site root under the name the engine asks for.
 */
import type { Database, SqlJsStatic } from "sql.js";

export type BrowserDatabase = Database;
export type BrowserEngine = SqlJsStatic;
export type BrowserEngineLoader = () => Promise<BrowserEngine>;

let engine: Promise<BrowserEngine> | null = null;

export const loadBrowserEngine: BrowserEngineLoader = () => {
  if (!engine) {
    engine = import("sql.js")
      .then((module) => module.default({ locateFile: (file: string) => `/${file}` }))
      .catch((error: unknown) => {
        engine = null; // let the next open try again
        throw error;
      });
  }
  return engine;
};
