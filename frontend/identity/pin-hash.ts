/** PINs are stored only as bcrypt hashes; plain PINs of older rows still match until re-stored. */
import bcrypt from "bcryptjs";

const BCRYPT_HASH = /^\$2[aby]?\$\d{2}\$[./A-Za-z0-9]{53}$/;
const COST = 10;

export function isBcryptHash(value: unknown): value is string {
  return typeof value === "string" && BCRYPT_HASH.test(value);
}

/** The bcrypt hash of the PIN (cost 10, `$2b$`); a value that already is a hash comes back as it is. */
export async function hashPin(pin: string): Promise<string> {
  if (isBcryptHash(pin)) return pin;
  return bcrypt.hash(pin, await bcrypt.genSalt(COST));
}

export async function pinMatches(pin: string | null | undefined, stored: string | null | undefined): Promise<boolean> {
  if (!pin || !stored) return false;
  if (!isBcryptHash(stored)) return pin === stored;
  try {
    return await bcrypt.compare(pin, stored);
  } catch {
    return false;
  }
}

/** True for a stored PIN kept in plain text. */
export function needsPinRehash(stored: string | null | undefined): boolean {
  return typeof stored === "string" && stored !== "" && !isBcryptHash(stored);
}
