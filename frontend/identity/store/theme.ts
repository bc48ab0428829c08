/** The store's colour theme on the document root: a `theme-<id>` class, none for the default theme. */
export function applyStoreTheme(theme: string | null | undefined, root: HTMLElement = document.documentElement): void {
  for (const name of [...root.classList]) if (name.startsWith("theme-")) root.classList.remove(name);
  if (theme && theme !== "default") root.classList.add(`theme-${theme}`);
}
