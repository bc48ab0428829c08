// Bundled only for the catalog list benchmark and run in a page of the export that runs no app: the
// catalog's read alone, on the browser engine over the same stored image, cold.
import { getProductsWithDetails } from "../../frontend/catalog";
import { initDatabase, setActiveStoreId } from "../../frontend/data/db";

declare global {
  interface Window {
    catalogFloor(storeId: string): Promise<{ ms: number; rows: number }>;
  }
}

window.catalogFloor = async (storeId) => {
  await initDatabase();
  setActiveStoreId(storeId);
  const started = performance.now();
  const rows = await getProductsWithDetails();
  return { ms: performance.now() - started, rows: rows.length };
};
