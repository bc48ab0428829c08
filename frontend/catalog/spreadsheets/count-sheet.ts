/** The table of a stock count sheet, shared by its print, PDF and spreadsheet forms. */

export interface CountSheetProduct {
  name: string;
  category?: string | null;
  systemQty: number;
  countedQty?: number | null;
}

export const COUNT_SHEET_HEADERS = ["#", "Product", "Category", "System Qty", "Counted Qty", "Notes"] as const;
export const COUNT_SHEET_COLUMN_FLEX = [0.5, 3, 1.5, 1, 1, 2];

export function buildStockAuditRows(products: readonly CountSheetProduct[]) {
  const rows = products.map((product, index) => ({
    "#": index + 1,
    Product: product.name,
    Category: product.category ?? "",
    "System Qty": product.systemQty,
    "Counted Qty": product.countedQty ?? "",
    Notes: "",
  }));
  return { headers: [...COUNT_SHEET_HEADERS], rows, columnFlex: COUNT_SHEET_COLUMN_FLEX };
}
