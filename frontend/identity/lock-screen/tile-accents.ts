/** The six accents the user tiles cycle through by position; white text passes AA on each. */
const TILE_ACCENTS = [
  "bg-blue-700 text-white",
  "bg-emerald-700 text-white",
  "bg-violet-700 text-white",
  "bg-amber-700 text-white",
  "bg-rose-700 text-white",
  "bg-cyan-700 text-white",
] as const;

export function tileAccent(position: number): string {
  return TILE_ACCENTS[((position % TILE_ACCENTS.length) + TILE_ACCENTS.length) % TILE_ACCENTS.length];
}
