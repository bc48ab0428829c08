/** How staff rows read on the roster and in its export. */
import type { StaffRow } from "./staff-records";

type Named = Pick<StaffRow, "first_name" | "last_name">;

export function staffFullName(row: Named): string {
  return [row.first_name, row.last_name].filter(Boolean).join(" ").trim();
}

/** The row's group name, else its role with the first underscore as a blank, else "Staff". */
export function staffRoleLabel(row: Pick<StaffRow, "permission_group_name" | "role">): string {
  return row.permission_group_name || row.role?.replace("_", " ") || "Staff";
}

/** An account without a store, or an `admin`: listed first and never deleted from the roster. */
export function isMainAccount(row: Pick<StaffRow, "store_id" | "role">): boolean {
  return !row.store_id || row.role === "admin";
}

/** The bootstrap account of the first run, which the roster never edits, deactivates or deletes. */
export function isBootstrapAccount(row: Pick<StaffRow, "id" | "username">): boolean {
  return row.id === "default-admin" || row.username === "admin";
}

const FORMULA_START = /^[=+\-@]/;
const NEEDS_QUOTES = /[",\r\n]/;

/** One CSV cell: a leading tab keeps a spreadsheet from reading it as a formula; quotes when needed. */
export function csvCell(value: string): string {
  const guarded = FORMULA_START.test(value) ? `\t${value}` : value;
  return NEEDS_QUOTES.test(guarded) ? `"${guarded.replace(/"/g, '""')}"` : guarded;
}

export const STAFF_EXPORT_HEADER = "Name,Username,Email,Role,Status,Created";

export function staffListCsv(rows: readonly StaffRow[]): string {
  const lines = rows.map((row) =>
    [
      staffFullName(row),
      row.username ?? "",
      row.email ?? "",
      staffRoleLabel(row),
      Number(row.is_active ?? 0) !== 0 ? "Active" : "Inactive",
      (row.created_at ?? "").split("T")[0],
    ]
      .map(csvCell)
      .join(","),
  );
  return [STAFF_EXPORT_HEADER, ...lines].join("\n");
}
