// File names of exported files: product, store, kind and the local time of the export.
import { format } from "date-fns";
import { APP_NAME } from "@/foundation/build/constants";

const STORE_PART_MAX = 40;

/** The store name reduced to letters, digits, underscores and single hyphens; "Store" when nothing is left. */
function storeNamePart(storeName: string): string {
  const part = storeName
    .normalize("NFKD")
    .replace(/[^\p{L}\p{N}_\s-]/gu, "")
    .trim()
    .replace(/\s+/g, "-")
    .slice(0, STORE_PART_MAX)
    .replace(/^-+|-+$/g, "");
  return part || "Store";
}

/** "Kelvora_<store>_<kind>_<YYYY-MM-DD_HHMM>.<extension>", the time read in local time. */
export function buildExportFilename({
  kind,
  extension,
  storeName,
  at = new Date(),
}: {
  kind: string;
  extension: string;
  storeName: string;
  at?: Date;
}): string {
  return `${APP_NAME}_${storeNamePart(storeName)}_${kind}_${format(at, "yyyy-MM-dd_HHmm")}.${extension}`;
}
