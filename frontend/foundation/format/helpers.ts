/** Small text and device helpers shared by many screens. */

export function getUserInitials(firstName?: string | null, lastName?: string | null): string {
  const initials = `${firstName?.trim().charAt(0) ?? ""}${lastName?.trim().charAt(0) ?? ""}`;
  return initials ? initials.toUpperCase() : "U";
}

export function pluralize(count: number, word: string, plural?: string): string {
  return count === 1 ? word : (plural ?? `${word}s`);
}

const MOBILE_AGENT = /Android|webOS|iPhone|iPad|iPod|BlackBerry|IEMobile|Opera Mini/i;

/** A narrow viewport (under 768 px) or a phone or tablet browser. */
export function isMobileDevice(): boolean {
  if (typeof window === "undefined") return false;
  return window.innerWidth < 768 || MOBILE_AGENT.test(window.navigator.userAgent);
}

/** Inside a host whose platform is Android or iOS. */
export function isNativeMobileApp(insideHost: boolean, platform?: string | null): boolean {
  if (!insideHost || !platform) return false;
  const name = platform.toLowerCase();
  return name === "android" || name === "ios";
}
