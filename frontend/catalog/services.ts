/**
 * Services: what a store sells that is not stock (a consultation, a fitting, a delivery). A service
 * with no store is shared by every store. Sale lines keep their own copy of the name and price, so
 * deleting a service never changes a past sale.
 */
import { query, type Row, type SqlParam } from "@/data/db";
import { insert, softDelete, update, type RecordValues } from "@/data/writes";

export const NO_STORE_FOR_SERVICE_MESSAGE = "Select a store before adding a service.";

export type ServiceRow = Row & {
  id: string;
  store_id: string | null;
  name: string;
  code: string | null;
  description: string | null;
  category: string | null;
  price: number;
  is_active: number;
};

export interface ServiceFilter {
  storeId?: string | null;
  search?: string;
  category?: string;
  activeOnly?: boolean;
}

/** A LIKE pattern matching `text` literally anywhere, with "\" as the escape character. */
export function containsPattern(text: string): string {
  return `%${text.replace(/[\\%_]/g, (c) => `\\${c}`)}%`;
}

/** Live services by name: of the store and shared ones when a store is given; active ones unless asked. */
export function getServices({ storeId, search, category, activeOnly = true }: ServiceFilter = {}): Promise<ServiceRow[]> {
  const where = ["COALESCE(s._deleted, 0) = 0"];
  const params: SqlParam[] = [];
  if (storeId) {
    where.push("(s.store_id = ? OR s.store_id IS NULL)");
    params.push(storeId);
  }
  if (activeOnly) where.push("s.is_active = 1");
  if (category && category !== "all") {
    where.push("s.category = ?");
    params.push(category);
  }
  const text = search?.trim() ?? "";
  if (text !== "") {
    where.push("(s.name LIKE ? ESCAPE '\\' OR s.code LIKE ? ESCAPE '\\')");
    params.push(containsPattern(text), containsPattern(text));
  }
  return query<ServiceRow>(`SELECT s.* FROM services s WHERE ${where.join(" AND ")} ORDER BY s.name ASC`, params);
}

/** A price never stored negative or as a non-number: anything else counts as 0. */
function servicePrice(value: unknown): number {
  const price = value === null ? 0 : Number(value);
  return Number.isFinite(price) ? Math.max(0, price) : 0;
}

function normalised(fields: RecordValues): RecordValues {
  const row = { ...fields };
  if (row.price !== undefined) row.price = servicePrice(row.price);
  if (row.is_active !== undefined) row.is_active = row.is_active ? 1 : 0;
  return row;
}

/** Adds a service of the given store and answers its id; a service needs a store. */
export function createService(fields: RecordValues): Promise<string> {
  if (typeof fields.store_id !== "string" || fields.store_id === "") {
    return Promise.reject(new Error(NO_STORE_FOR_SERVICE_MESSAGE));
  }
  // Fields left out take the column defaults: price 0, active.
  return insert("services", normalised(fields));
}

export async function updateServiceDetails(id: string, fields: RecordValues): Promise<void> {
  await update("services", id, normalised(fields));
}

export function deleteService(id: string): Promise<void> {
  return softDelete("services", id);
}

export type SaleServiceLine = Row & {
  id: string;
  sale_id: string;
  service_id: string | null;
  service_name: string;
  quantity: number;
  unit_price: number;
  total_price: number;
  name: string;
  subtotal: number;
  returned_quantity: number;
};

/** The sale's live service lines, each with how many of it were returned. */
export function getSaleServices(saleId: string): Promise<SaleServiceLine[]> {
  return query<SaleServiceLine>(
    `SELECT ss.*, ss.service_name AS name, ss.total_price AS subtotal,
        COALESCE((SELECT SUM(rs.quantity) FROM return_services rs
          WHERE rs.sale_service_id = ss.id AND COALESCE(rs._deleted, 0) = 0), 0) AS returned_quantity
      FROM sale_services ss
      WHERE ss.sale_id = ? AND COALESCE(ss._deleted, 0) = 0
      ORDER BY ss.created_at, ss.rowid`,
    [saleId],
  );
}
