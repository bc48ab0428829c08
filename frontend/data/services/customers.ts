import { query, type Row } from "../db";

/** Every live customer, by first name. */
export function getCustomers(): Promise<Row[]> {
  return query("SELECT * FROM customers WHERE _deleted = 0 ORDER BY first_name");
}
