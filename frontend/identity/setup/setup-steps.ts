/** The first-run setup's steps, kept in the address (`/login?tab=setup&step=...`) so that back walks them. */

export const SETUP_STEPS = ["welcome", "register", "cloud", "backup", "syncing", "select-store"] as const;
export type SetupStep = (typeof SETUP_STEPS)[number];

/** Steps that stay on the setup tab even when the device already has staff. */
export const STEPS_KEPT_WITH_STAFF: ReadonlySet<SetupStep> = new Set<SetupStep>(["backup", "cloud", "select-store", "syncing", "register"]);

/** The step a `step` parameter names; anything else is `welcome`. */
export function setupStepOf(value: string | null): SetupStep {
  return SETUP_STEPS.find((step) => step === value) ?? "welcome";
}

export function setupStepHref(step: SetupStep): string {
  return step === "welcome" ? "/login?tab=setup" : `/login?tab=setup&step=${step}`;
}

/** Where the back arrow of a step leads; the `syncing` step has none. */
export function setupBackTarget(step: SetupStep): string | null {
  if (step === "syncing") return null;
  if (step === "welcome") return "/login";
  return setupStepHref(step === "select-store" ? "cloud" : "welcome");
}
