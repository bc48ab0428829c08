/**
 * The id of a store's default group for a role, the same on every device: four 32-bit FNV-1a
 * hashes of one text, laid out as a version-4 UUID.
 */
const FNV_PRIME = 16777619;
const SEEDS = [0x811c9dc5, 0x9e3779b9, 0x85ebca6b, 0xc2b2ae35];

function fnv1a(text: string, seed: number): string {
  let hash = seed >>> 0;
  for (let i = 0; i < text.length; i++) {
    hash = Math.imul(hash ^ text.charCodeAt(i), FNV_PRIME) >>> 0;
  }
  return hash.toString(16).padStart(8, "0");
}

export function defaultGroupId(storeId: string, role: string): string {
  const text = `permission-group-default:${storeId}:${role}`;
  const [a, b, c, d] = SEEDS.map((seed) => fnv1a(text, seed));
  const variant = ((parseInt(c[0], 16) & 3) | 8).toString(16);
  return `${a}-${b.slice(0, 4)}-4${b.slice(5, 8)}-${variant}${c.slice(1, 4)}-${d}${c.slice(4, 8)}`;
}
