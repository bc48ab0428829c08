"use client";

/** The signed-in user's chip in the settings header: initial, first name and role. */
import { useAuth } from "@/identity";

export function roleLabel(role: string | null | undefined): string {
  return (role ?? "")
    .split("_")
    .filter(Boolean)
    .map((word) => word.charAt(0).toUpperCase() + word.slice(1))
    .join(" ");
}

export function UserProfileBadge() {
  const { user } = useAuth();
  if (!user) return null;
  const name = user.first_name || user.username || "";
  return (
    <div data-slot="user-profile-badge" className="flex items-center gap-2 rounded-full border bg-card py-1 pr-3 pl-1">
      <span aria-hidden="true" className="flex size-7 items-center justify-center rounded-full bg-primary text-xs font-semibold text-primary-foreground">
        {(name.charAt(0) || "U").toUpperCase()}
      </span>
      <span className="flex flex-col leading-tight">
        <span className="text-sm font-medium">{name}</span>
        <span className="text-xs text-muted-foreground">{roleLabel(user.role)}</span>
      </span>
    </div>
  );
}
