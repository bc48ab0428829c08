/**
 * Record identifiers. These only need to be unique on the device and across the store's tills, not
 * unguessable, so the page's ordinary random source is enough.
 */

const HEX = "0123456789abcdef";

function randomHex(): string {
  return HEX[Math.floor(Math.random() * 16)];
}

/** A random UUID text in the version-4 layout (8-4-4-4-12 lower-case hex digits). */
export function generateId(): string {
  let id = "";
  for (let i = 0; i < 36; i++) {
    if (i === 8 || i === 13 || i === 18 || i === 23) id += "-";
    else if (i === 14) id += "4";
    else if (i === 19) id += HEX[8 + Math.floor(Math.random() * 4)];
    else id += randomHex();
  }
  return id;
}

/** The first two groups of a fresh UUID, upper-cased: 12 hexadecimal characters. */
export function generateShortId(): string {
  const [first, second] = generateId().split("-");
  return (first + second).toUpperCase();
}
