// The colour variables the style sheet must give, per mode and per theme: [hex, OKLCH] (OKLCH
// null where the value is another variable).
export type ColorPair = readonly [hex: string, oklch: string | null];
export type Palette = Record<string, ColorPair>;

export const LIGHT: Palette = {
  background: ["#f5f5f5", "97% 0 0"],
  foreground: ["#171717", "20.5% 0 0"],
  card: ["#fff", "100% 0 0"],
  popover: ["#fff", "100% 0 0"],
  "card-foreground": ["#171717", "20.5% 0 0"],
  "popover-foreground": ["#171717", "20.5% 0 0"],
  primary: ["#0072d5", "55% .18 250"],
  "primary-foreground": ["#fff", "100% 0 0"],
  secondary: ["#606060", "49% 0 0"],
  "secondary-foreground": ["#fff", "100% 0 0"],
  muted: ["#f5f5f5", "97% 0 0"],
  "muted-foreground": ["#6c6c6c", "53% 0 0"],
  accent: ["#0072d5", "55% .18 250"],
  "accent-foreground": ["#fff", "100% 0 0"],
  destructive: ["#e7000b", "57.7% .245 27.325"],
  "destructive-foreground": ["#fff", "100% 0 0"],
  border: ["#e5e5e5", "92.2% 0 0"],
  input: ["#e5e5e5", "92.2% 0 0"],
  ring: ["#4781ff", "64.6% .222 264.376"],
  "chart-1": ["#4781ff", "64.6% .222 264.376"],
  "chart-2": ["#e7000b", "57.7% .245 27.325"],
  "chart-3": ["#594413", "39.8% .07 84.429"],
  "chart-4": ["#171717", "20.5% 0 0"],
  "chart-5": ["#fff", "100% 0 0"],
  sidebar: ["#fff", "100% 0 0"],
  "sidebar-foreground": ["#171717", "20.5% 0 0"],
  "sidebar-primary-foreground": ["#fff", "100% 0 0"],
  "sidebar-accent-foreground": ["#fff", "100% 0 0"],
  "sidebar-border": ["#e5e5e5", "92.2% 0 0"],
  "sidebar-ring": ["#171717", "20.5% 0 0"],
};

export const DARK: Palette = {
  background: ["#0a0a0a", "14.5% 0 0"],
  foreground: ["#fafafa", "98.5% 0 0"],
  card: ["#0a0a0a", "14.5% 0 0"],
  popover: ["#0a0a0a", "14.5% 0 0"],
  "card-foreground": ["#fafafa", "98.5% 0 0"],
  "popover-foreground": ["#fafafa", "98.5% 0 0"],
  primary: ["#0072d5", "55% .18 250"],
  "primary-foreground": ["#fff", "100% 0 0"],
  secondary: ["#262626", "26.9% 0 0"],
  "secondary-foreground": ["#fafafa", "98.5% 0 0"],
  muted: ["#262626", "26.9% 0 0"],
  "muted-foreground": ["#a1a1a1", "70.8% 0 0"],
  accent: ["#262626", "26.9% 0 0"],
  "accent-foreground": ["#fafafa", "98.5% 0 0"],
  destructive: ["#82181a", "39.6% .141 25.723"],
  "destructive-foreground": ["#fff", "100% 0 0"],
  border: ["#262626", "26.9% 0 0"],
  input: ["#262626", "26.9% 0 0"],
  ring: ["#4781ff", "64.6% .222 264.376"],
  "chart-1": ["#1447e6", "48.8% .243 264.376"],
  "chart-2": ["#00bc7d", "69.6% .17 162.48"],
  "chart-3": ["#fe9a00", "76.9% .188 70.08"],
  "chart-4": ["#ad46ff", "62.7% .265 303.9"],
  "chart-5": ["#ff2056", "64.5% .246 16.439"],
  sidebar: ["#171717", "20.5% 0 0"],
  "sidebar-foreground": ["#fafafa", "98.5% 0 0"],
  "sidebar-primary": ["#1447e6", "48.8% .243 264.376"],
  "sidebar-primary-foreground": ["#fafafa", "98.5% 0 0"],
  "sidebar-accent-foreground": ["#fff", "100% 0 0"],
  "sidebar-border": ["#262626", "26.9% 0 0"],
  "sidebar-ring": ["#4781ff", "64.6% .222 264.376"],
};

/** What each alternative theme changes, in both modes. */
export const THEMES: Record<string, Palette> = {
  default: {},
  ocean: { primary: ["#0069b4", "50% .158 241.966"], "sidebar-accent-foreground": ["#fff", "100% 0 0"] },
  emerald: { primary: ["#007e0e", "50% .194 149.214"], "sidebar-accent-foreground": ["#fff", "100% 0 0"] },
  ruby: { primary: ["#e7000b", "57.7% .245 27.325"], "sidebar-accent-foreground": ["#fff", "100% 0 0"] },
  midnight: {
    primary: ["#d08e00", "69.6% .151 77.212"],
    "primary-foreground": ["#0a0a0a", "14.5% 0 0"],
    accent: ["#0a0a0a", "14.5% 0 0"],
    "sidebar-accent-foreground": ["#0a0a0a", "14.5% 0 0"],
    ring: ["#b17100", "60% .151 77.212"],
  },
  slate: { primary: ["#525252", "43.9% 0 0"], "sidebar-accent-foreground": ["#fff", "100% 0 0"], ring: ["#717171", "55% 0 0"] },
};

/** Variables that take another variable's colour: [variable, source] for a theme and mode. */
export function aliases(theme: string, mode: "light" | "dark"): [string, string][] {
  const pairs: [string, string][] = [["sidebar-accent", "primary"]];
  if (mode === "light") pairs.push(["sidebar-primary", "primary"]);
  if (["ocean", "emerald", "ruby"].includes(theme)) pairs.push(["accent", "primary"], ["ring", "primary"]);
  if (theme === "slate") pairs.push(["accent", "primary"]);
  return pairs;
}

/** The expected literal colour of every variable, in one of the two notations. */
export function expectedPalette(theme: string, mode: "light" | "dark", notation: "hex" | "oklch"): Record<string, string> {
  const merged: Palette = { ...(mode === "light" ? LIGHT : DARK), ...THEMES[theme] };
  const aliased = aliases(theme, mode);
  for (const [name] of aliased) delete merged[name];
  const literal = ([hex, oklch]: ColorPair) => (notation === "hex" || !oklch ? hex : `oklch(${oklch})`);
  const out: Record<string, string> = {};
  for (const [name, pair] of Object.entries(merged)) out[name] = literal(pair);
  for (const [name, source] of aliased) out[name] = out[source];
  return out;
}

/**
 * Page-side check (runs in the browser or the web view, so it is a plain function): sets the mode
 * and theme on the root, then gives each variable's computed colour next to the computed colour of
 * its expected literal, as the engine itself writes both.
 */
export function computeColors(args: { theme: string; mode: string; expected: Record<string, string> }) {
  const root = document.documentElement;
  root.classList.remove("light", "dark");
  for (const name of [...root.classList]) if (name.startsWith("theme-")) root.classList.remove(name);
  root.classList.add(args.mode);
  if (args.theme !== "default") root.classList.add(`theme-${args.theme}`);
  const probe = document.createElement("div");
  const reference = document.createElement("div");
  document.body.append(probe, reference);
  const result: Record<string, [string, string]> = {};
  for (const [name, literal] of Object.entries(args.expected)) {
    probe.style.backgroundColor = `var(--${name})`;
    reference.style.backgroundColor = literal;
    result[name] = [getComputedStyle(probe).backgroundColor, getComputedStyle(reference).backgroundColor];
  }
  probe.remove();
  reference.remove();
  return result;
}

/** Page-side: removes the OKLCH block so the hexadecimal values apply, as in a web view without OKLCH. */
export function dropOklchRules(): number {
  let removed = 0;
  for (const sheet of Array.from(document.styleSheets)) {
    const walk = (list: CSSRuleList, remove: (index: number) => void) => {
      for (let i = list.length - 1; i >= 0; i--) {
        const rule = list[i];
        if (rule instanceof CSSSupportsRule && rule.conditionText.includes("oklch")) {
          remove(i);
          removed++;
        } else if (rule instanceof CSSGroupingRule) {
          const group = rule;
          walk(group.cssRules, (index) => group.deleteRule(index));
        }
      }
    };
    walk(sheet.cssRules, (index) => sheet.deleteRule(index));
  }
  return removed;
}
