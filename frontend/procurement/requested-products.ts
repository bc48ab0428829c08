/**
 * Products customers asked for that the store does not carry or has run out of. Asking again for
 * the same name (any letter case) adds to the one open request: its count, the units asked for,
 * the customers who asked and their notes, so the buyer sees what is wanted most. A request marked
 * ordered is closed: the next ask starts a new one.
 */
import { getActiveStoreId, query, transaction, type Row, type SqlParam } from "@/data/db";
import { insert, softDelete, update } from "@/data/writes";

export type RequestStatus = "pending" | "ordered";

export type RequestedProduct = Row & {
  id: string;
  product_name: string;
  requested_by_customer: string | null;
  request_count: number;
  quantity: number | null;
  notes: string | null;
  status: RequestStatus;
  created_at: string | null;
  store_id: string | null;
};

const CUSTOMER_SEPARATOR = ", ";
const NOTE_SEPARATOR = " | ";

/** `list` with `item` appended after `separator`, unless it already holds it (case ignored). */
function appendDistinct(list: string | null, item: string | undefined, separator: string): string | null {
  if (!item) return list;
  if (!list) return item;
  const wanted = item.toLowerCase();
  return list.split(separator).some((entry) => entry.toLowerCase() === wanted) ? list : `${list}${separator}${item}`;
}

function storeFilter(): { sql: string; params: SqlParam[] } {
  const storeId = getActiveStoreId();
  return storeId ? { sql: " AND store_id = ?", params: [storeId] } : { sql: "", params: [] };
}

/** Logs one ask and answers the request's id, new or merged into. */
export function logRequestedProduct(productName: string, customerName?: string | null, quantity = 1, note?: string | null): Promise<string> {
  const customer = customerName || undefined;
  const noteText = note || undefined;
  return transaction(async (tx) => {
    const store = storeFilter();
    const [open] = await tx.query<RequestedProduct>(
      `SELECT * FROM requested_products
        WHERE _deleted = 0 AND status = 'pending' AND LOWER(product_name) = LOWER(?)${store.sql}
        ORDER BY created_at ASC LIMIT 1`,
      [productName, ...store.params],
    );
    if (!open) {
      return insert(
        "requested_products",
        {
          product_name: productName,
          requested_by_customer: customer ?? null,
          request_count: 1,
          quantity,
          notes: noteText ?? null,
          status: "pending",
        },
        { tx },
      );
    }
    await update(
      "requested_products",
      open.id,
      {
        request_count: Number(open.request_count ?? 0) + 1,
        quantity: Number(open.quantity ?? 0) + quantity,
        requested_by_customer: appendDistinct(open.requested_by_customer, customer, CUSTOMER_SEPARATOR),
        notes: appendDistinct(open.notes, noteText, NOTE_SEPARATOR),
      },
      { tx },
    );
    return open.id;
  });
}

/** Live requests of the active store with the status ("all" for every status), most asked for first, then newest. */
export function getRequestedProducts(status: RequestStatus | "all" = "pending"): Promise<RequestedProduct[]> {
  const store = storeFilter();
  const byStatus = status === "all" ? { sql: "", params: [] } : { sql: " AND status = ?", params: [status] };
  return query<RequestedProduct>(
    `SELECT * FROM requested_products WHERE _deleted = 0${byStatus.sql}${store.sql}
      ORDER BY request_count DESC, created_at DESC, rowid DESC`,
    [...byStatus.params, ...store.params],
  );
}

export async function markRequestedProductAsOrdered(id: string): Promise<void> {
  if (!(await update("requested_products", id, { status: "ordered" }))) throw new Error("Request not found");
}

export function deleteRequestedProduct(id: string): Promise<void> {
  return softDelete("requested_products", id);
}
