// Checks of the colour sheet as the engine reads it, by relation rather than by copied values:
// each hexadecimal colour matches its OKLCH twin, the dark mode and every theme win where the
// sheet says they do (a theme in both modes), and an alias shows its source's colour.

/** One rule of the colour sheet: its selector and its colour variables, in order. */
export interface ColorBlock {
  selector: string;
  declarations: [name: string, value: string][];
}

/** The colour rules outside the OKLCH block (hexadecimal) and inside it. */
export interface ColorSheet {
  hex: ColorBlock[];
  oklch: ColorBlock[];
}

export type Mode = "light" | "dark";

/**
 * Page-side (a plain function, run in the browser or the web view): the colour rules of every
 * style sheet: `:root`, `.dark`, `.theme-<id>` and `.dark.theme-<id>`, with each custom property
 * whose value is a colour or another variable.
 */
export function readColorSheet(): ColorSheet {
  const sheet: ColorSheet = { hex: [], oklch: [] };
  const selectors = /^(:root|\.dark|\.theme-[\w-]+|\.dark\.theme-[\w-]+)$/;
  const colour = /^(#[0-9a-f]{3,8}|oklch\(.*\)|var\(--[\w-]+\))$/i;
  const walk = (rules: CSSRuleList, inOklch: boolean) => {
    for (const rule of Array.from(rules)) {
      if (rule instanceof CSSStyleRule) {
        // A built sheet may join rules with the same declarations into one selector list; a list
        // with any other selector (the framework's own `:root, :host`) is not the colour sheet.
        const parts = rule.selectorText.split(",").map((part) => part.trim());
        const matching = parts.every((part) => selectors.test(part)) ? parts : [];
        const declarations: [string, string][] = [];
        for (let i = 0; i < rule.style.length; i++) {
          const name = rule.style[i];
          const value = rule.style.getPropertyValue(name).trim();
          if (name.startsWith("--") && colour.test(value)) declarations.push([name.slice(2), value]);
        }
        if (declarations.length > 0) for (const selector of matching) (inOklch ? sheet.oklch : sheet.hex).push({ selector, declarations });
      } else if (rule instanceof CSSGroupingRule) {
        const oklch = inOklch || (rule instanceof CSSSupportsRule && rule.conditionText.includes("oklch"));
        walk(rule.cssRules, oklch);
      }
    }
  };
  for (const styleSheet of Array.from(document.styleSheets)) walk(styleSheet.cssRules, false);
  return sheet;
}

/** "default" and the id of every `.theme-<id>` of the sheet. */
export function themesOf(sheet: ColorSheet): string[] {
  const ids = new Set<string>();
  for (const block of sheet.hex) {
    const match = /^(?:\.dark)?\.theme-([\w-]+)$/.exec(block.selector);
    if (match) ids.add(match[1]);
  }
  return ["default", ...ids];
}

/** Every colour variable the sheet declares. */
export function variablesOf(blocks: ColorBlock[]): string[] {
  return [...new Set(blocks.flatMap((block) => block.declarations.map(([name]) => name)))];
}

/** The last declaration of each variable under one selector. */
function declaredUnder(blocks: ColorBlock[], selector: string): Map<string, string> {
  const out = new Map<string, string>();
  for (const block of blocks) if (block.selector === selector) for (const [name, value] of block.declarations) out.set(name, value);
  return out;
}

/**
 * The declaration that must win for each variable in a theme and mode: the theme's own in dark
 * mode too unless `.dark.theme-<id>` says otherwise, else the mode's, else the root's.
 */
export function winningDeclarations(blocks: ColorBlock[], theme: string, mode: Mode): Map<string, string> {
  const layers = [":root"];
  if (mode === "dark") layers.push(".dark");
  if (theme !== "default") layers.push(`.theme-${theme}`);
  if (theme !== "default" && mode === "dark") layers.push(`.dark.theme-${theme}`);
  const out = new Map<string, string>();
  for (const selector of layers) for (const [name, value] of declaredUnder(blocks, selector)) out.set(name, value);
  return out;
}

/** sRGB channels 0-255 of a hexadecimal or OKLCH colour; null for anything else. */
function srgb(value: string): [number, number, number] | null {
  const hex = /^#([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(value);
  if (hex) {
    const digits = hex[1].length === 3 ? [...hex[1]].map((d) => d + d).join("") : hex[1];
    return [0, 2, 4].map((i) => parseInt(digits.slice(i, i + 2), 16)) as [number, number, number];
  }
  const oklch = /^oklch\(\s*([\d.]+)(%?)\s+([\d.]+)\s+([\d.]+)(?:deg)?\s*\)$/i.exec(value);
  if (!oklch) return null;
  const lightness = Number(oklch[1]) / (oklch[2] ? 100 : 1);
  const chroma = Number(oklch[3]);
  const hue = (Number(oklch[4]) * Math.PI) / 180;
  const a = chroma * Math.cos(hue);
  const b = chroma * Math.sin(hue);
  const l = (lightness + 0.3963377774 * a + 0.2158037573 * b) ** 3;
  const m = (lightness - 0.1055613458 * a - 0.0638541728 * b) ** 3;
  const s = (lightness - 0.0894841775 * a - 1.291485548 * b) ** 3;
  const linear = [
    4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
    -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
    -0.0041960863 * l - 0.7034186147 * m + 1.707614701 * s,
  ];
  return linear.map((c) => {
    const clipped = Math.min(1, Math.max(0, c));
    const encoded = clipped <= 0.0031308 ? 12.92 * clipped : 1.055 * clipped ** (1 / 2.4) - 0.055;
    return Math.round(encoded * 255);
  }) as [number, number, number];
}

/** Largest channel difference allowed between a hexadecimal colour and its OKLCH twin. */
export const TWIN_TOLERANCE = 2;

/**
 * Where the OKLCH block is not the hexadecimal one written in OKLCH: a selector or variable on one
 * side only, an alias that differs, or a colour further than `TWIN_TOLERANCE` from its twin.
 */
export function twinMismatches(sheet: ColorSheet): string[] {
  const problems: string[] = [];
  const selectors = new Set([...sheet.hex, ...sheet.oklch].map((block) => block.selector));
  for (const selector of selectors) {
    const hex = declaredUnder(sheet.hex, selector);
    const oklch = declaredUnder(sheet.oklch, selector);
    for (const name of new Set([...hex.keys(), ...oklch.keys()])) {
      const [plain, twin] = [hex.get(name), oklch.get(name)];
      const where = `${selector} --${name}: ${plain ?? "(none)"} / ${twin ?? "(none)"}`;
      if (plain === undefined || twin === undefined) {
        problems.push(`${where}: declared on one side only`);
      } else if (plain.startsWith("var(") || twin.startsWith("var(")) {
        if (plain !== twin) problems.push(`${where}: the alias differs`);
      } else {
        const [a, b] = [srgb(plain), srgb(twin)];
        if (!a || !b) problems.push(`${where}: not a colour this check reads`);
        else if (a.some((channel, i) => Math.abs(channel - b[i]) > TWIN_TOLERANCE)) {
          problems.push(`${where}: rgb(${a.join(", ")}) against rgb(${b.join(", ")})`);
        }
      }
    }
  }
  return problems;
}

/** What computeColors gives: each variable's computed colour and each literal's. */
export interface ComputedColors {
  variables: Record<string, string>;
  literals: Record<string, string>;
}

/**
 * Page-side: sets the mode and theme on the root, then gives each variable's computed colour and
 * the computed colour of each literal, as the engine itself writes them.
 */
export function computeColors(args: { theme: string; mode: string; names: string[]; literals: string[] }): ComputedColors {
  const root = document.documentElement;
  root.classList.remove("light", "dark");
  for (const name of [...root.classList]) if (name.startsWith("theme-")) root.classList.remove(name);
  root.classList.add(args.mode);
  if (args.theme !== "default") root.classList.add(`theme-${args.theme}`);
  const probe = document.createElement("div");
  document.body.append(probe);
  const paint = (value: string) => {
    probe.style.backgroundColor = "";
    probe.style.backgroundColor = value;
    return getComputedStyle(probe).backgroundColor;
  };
  const result: ComputedColors = { variables: {}, literals: {} };
  for (const name of args.names) result.variables[name] = paint(`var(--${name})`);
  for (const literal of args.literals) result.literals[literal] = paint(literal);
  probe.remove();
  return result;
}

/** The arguments of computeColors for one theme and mode of `blocks`. */
export function colorQuery(blocks: ColorBlock[], theme: string, mode: Mode) {
  const literals = [...new Set(blocks.flatMap((block) => block.declarations.map(([, value]) => value)))].filter((v) => !v.startsWith("var("));
  return { theme, mode, names: variablesOf(blocks), literals };
}

/**
 * Where the engine's colours in one theme and mode differ from the declarations that must win:
 * a literal's own colour, or for an alias its source's colour.
 */
export function cascadeMismatches(blocks: ColorBlock[], theme: string, mode: Mode, computed: ComputedColors): string[] {
  const problems: string[] = [];
  for (const [name, value] of winningDeclarations(blocks, theme, mode)) {
    const alias = /^var\(--([\w-]+)\)$/.exec(value);
    const wanted = alias ? computed.variables[alias[1]] : computed.literals[value];
    const actual = computed.variables[name];
    if (actual !== wanted) problems.push(`${theme} ${mode} --${name}: ${actual}, but ${value} gives ${wanted}`);
  }
  return problems;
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
