"use client";

import { UserPlus, X } from "lucide-react";
import { useState } from "react";
import { cn } from "@/foundation/format/cn";
import { getUserInitials } from "@/foundation/format/helpers";
import { Button } from "@/foundation/ui/button";
import { ConfirmDialog } from "@/foundation/ui/confirm-dialog";
import type { RecentUser } from "../session-storage";
import { tileAccent } from "./tile-accents";

interface UserSelectionProps {
  recentUsers: RecentUser[];
  onSelectUser(user: RecentUser): void;
  onRemoveUser?(id: string): void;
  onLoginAsOther(): void;
  onSetUpNewDevice?(): void;
}

export function lockShortcutLabel(userAgent: string = typeof navigator === "undefined" ? "" : navigator.userAgent): string {
  return userAgent.includes("Mac") ? "⌘L" : "Ctrl+L";
}

const roleLabel = (role: string) => role.replace(/_/g, " ");

/** The recent users' tiles: one large and centred, or a grid of three, and "Someone else". */
export function UserSelection({ recentUsers, onSelectUser, onRemoveUser, onLoginAsOther, onSetUpNewDevice }: UserSelectionProps) {
  const [removing, setRemoving] = useState<RecentUser | null>(null);
  const single = recentUsers.length === 1;

  return (
    <div className="flex flex-col items-center gap-6">
      <div className="text-center">
        <h1 className="font-heading text-2xl font-semibold">{single ? "Welcome Back" : "Who's clocking in?"}</h1>
        {single && <p className="mt-1 text-muted-foreground">Select your profile to continue</p>}
      </div>
      <ul className={cn("grid w-full gap-4", single ? "max-w-56 grid-cols-1" : "grid-cols-2 sm:grid-cols-3")}>
        {recentUsers.map((user, position) => (
          <li key={user.id} className="relative">
            <button
              type="button"
              onClick={() => onSelectUser(user)}
              className={cn(
                "flex w-full flex-col items-center gap-2 rounded-xl border bg-card p-4 text-card-foreground transition-colors hover:bg-muted focus-visible:outline-none focus-visible:ring-[3px] focus-visible:ring-ring/50",
                single && "p-6",
              )}
            >
              <span
                aria-hidden="true"
                className={cn(
                  "flex items-center justify-center rounded-full font-semibold",
                  single ? "h-20 w-20 text-2xl" : "h-14 w-14 text-lg",
                  tileAccent(position),
                )}
              >
                {getUserInitials(user.first_name, user.last_name)}
              </span>
              <span className="font-medium">{user.first_name || user.username}</span>
              <span className="text-xs capitalize text-muted-foreground">{roleLabel(user.role)}</span>
            </button>
            {onRemoveUser && (
              <Button
                type="button"
                variant="ghost"
                size="icon"
                className="absolute top-1 right-1 h-7 w-7"
                aria-label="Remove from this device"
                title="Remove from this device"
                onClick={() => setRemoving(user)}
              >
                <X aria-hidden="true" />
              </Button>
            )}
          </li>
        ))}
        <li>
          <button
            type="button"
            onClick={onLoginAsOther}
            className="flex h-full w-full flex-col items-center justify-center gap-2 rounded-xl border border-dashed p-4 text-muted-foreground transition-colors hover:bg-muted hover:text-foreground focus-visible:outline-none focus-visible:ring-[3px] focus-visible:ring-ring/50"
          >
            <UserPlus aria-hidden="true" />
            <span className="font-medium">Someone else</span>
          </button>
        </li>
      </ul>
      <p className="text-sm text-muted-foreground">Tip: press {lockShortcutLabel()} anytime to lock the app instantly.</p>
      {onSetUpNewDevice && (
        <p className="text-sm text-muted-foreground">
          Not setting up for these accounts?{" "}
          <Button type="button" variant="link" className="h-auto p-0 text-foreground" onClick={onSetUpNewDevice}>
            Set Up as New Device
          </Button>
        </p>
      )}
      <ConfirmDialog
        open={removing !== null}
        onOpenChange={(open) => !open && setRemoving(null)}
        title="Remove from this screen"
        description={`Remove ${removing?.first_name ?? ""}'s quick-login tile from this device? Their account stays active - they can still sign back in with their username and PIN, and they'll reappear here after that.`}
        confirmLabel="Remove"
        onConfirm={() => {
          if (removing) onRemoveUser?.(removing.id);
        }}
      />
    </div>
  );
}
