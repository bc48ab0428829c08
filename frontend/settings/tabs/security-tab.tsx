"use client";

/** The "Security" tab: the user's own PIN and auto-lock time, then their signed-in sessions. */
import { SecuritySettings } from "@/identity/security-tab";
import { SessionsCard } from "@/sync/account";
import type { SettingsValue } from "../use-settings";

export function SecurityTab(settings: SettingsValue) {
  return (
    <div className="flex flex-col gap-6">
      <SecuritySettings {...settings} />
      <SessionsCard />
    </div>
  );
}
