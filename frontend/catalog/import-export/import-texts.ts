/** The import dialog's counted sentences. */
import { pluralize } from "@/foundation/format/helpers";
import type { ColumnMapping, ProductDraft } from "./column-mapping";
import type { ImportResult } from "./import-products";

export const IMPORT_FAILED_MESSAGE = "Import failed. No changes were saved.";
export const UNREADABLE_FILE_MESSAGE = "Couldn't read that file. Please check the format and try again.";

export function matchedColumnsText(mapping: ColumnMapping): string {
  const headers = Object.values(mapping);
  const matched = headers.filter((field) => field !== "ignore").length;
  return `We matched ${matched} of ${headers.length} columns automatically. Review or correct any below.`;
}

export function rowsToImportText(rows: number): string {
  return `${rows} ${pluralize(rows, "row")} will be imported; rows without a mapped Product Name are skipped.`;
}

export function importButtonText(rows: number): string {
  return `Import ${rows} ${pluralize(rows, "Row")}`;
}

export function duplicatesText(groups: number): string {
  return `${groups} product ${pluralize(groups, "name")} ${groups === 1 ? "appears" : "appear"} more than once in this file with the same category. Importing anyway will merge each set into one product (last row wins).`;
}

export function duplicateGroupNames(groups: readonly number[][], drafts: readonly ProductDraft[]): string[] {
  return groups.map((group) => drafts[group[0]].name);
}

export function importProgressText(done: number, total: number): string {
  return `Importing ${done} of ${total} ${pluralize(total, "row")}...`;
}

export function importResultText(result: ImportResult, stockUpdating: boolean): string {
  const counts = `${result.created} ${pluralize(result.created, "product")} created, ${result.updated} updated, ${result.skipped.length} skipped`;
  const adjusted = stockUpdating && !result.stockError ? `, ${result.stockAdjusted} stock ${pluralize(result.stockAdjusted, "count")} adjusted` : "";
  return `${counts}${adjusted}.`;
}

export function stockNotUpdatedText(reason: string): string {
  return `The products were saved, but their stock was not updated: ${reason}.`;
}

export const skippedRowText = (skipped: { index: number; reason: string }) => `Row ${skipped.index + 1}: ${skipped.reason}`;
