/**
 * Repeatable record ids: the same parts always give the same UUID-shaped id, so rows that two tills
 * (or a retry) write for the same thing, such as a received delivery or a store's default loyalty
 * tiers, merge on sync instead of doubling.
 */

function fnv1a(text: string): number {
  let hash = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, 0x01000193) >>> 0;
  }
  return hash >>> 0;
}

export function repeatableId(...parts: ReadonlyArray<string | number>): string {
  const joined = parts.map(String).join("\u0000");
  let h = "";
  for (let i = 0; i < 4; i++) h += fnv1a(`${i}\u0000${joined}`).toString(16).padStart(8, "0");
  const variant = ((parseInt(h[16], 16) & 3) | 8).toString(16);
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-5${h.slice(13, 16)}-${variant}${h.slice(17, 20)}-${h.slice(20, 32)}`;
}
