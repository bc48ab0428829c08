import { sqlFor, type Tx } from "../db";

/** True when the device holds more than one store (deleted ones counted too); read in `tx` when given. */
export async function deviceHoldsSeveralStores(tx?: Tx): Promise<boolean> {
  const [row] = await sqlFor(tx).query<{ n: number }>("SELECT COUNT(*) AS n FROM stores");
  return Number(row?.n ?? 0) > 1;
}

const UUID_PATTERN = /^[0-9a-f]{8}-[0-9a-f]{4}-[1-8][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/i;

/** True for a UUID text of versions 1 to 8 in the RFC variant, in either letter case. */
export function isUuid(value: unknown): value is string {
  return typeof value === "string" && UUID_PATTERN.test(value);
}
