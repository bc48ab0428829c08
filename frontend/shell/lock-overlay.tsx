"use client";

/** The full-window layer over a locked session: the user's PIN pad, or the tiles when switching account. */
import { useEffect, useState } from "react";
import { navigateWithFullReload } from "@/foundation/frame/navigation";
import { getRecentUsers, removeRecentUser, useAutoLockStore, type RecentUser, type SessionUser } from "@/identity";
import { LockScreen } from "@/identity/lock-screen";

function tileOf(user: SessionUser, recent: RecentUser[]): RecentUser {
  return recent.find((tile) => tile.id === user.id) ?? { ...user, last_login: "" };
}

export function LockOverlay({ user }: { user: SessionUser }) {
  const forceAccountSelection = useAutoLockStore((state) => state.forceAccountSelection);
  const unlock = useAutoLockStore((state) => state.unlock);
  const [recentUsers, setRecentUsers] = useState<RecentUser[] | null>(null);

  useEffect(() => setRecentUsers(getRecentUsers()), []);
  if (!recentUsers) return null;

  const removeTile = (id: string) => {
    try {
      setRecentUsers(removeRecentUser(id));
    } catch (error) {
      console.error("Failed to persist recent users", error);
    }
  };

  return (
    <div data-slot="lock-overlay" className="fixed inset-0 z-[100] overflow-y-auto bg-background">
      <LockScreen
        recentUsers={recentUsers}
        defaultUser={forceAccountSelection ? undefined : tileOf(user, recentUsers)}
        onRemoveRecentUser={removeTile}
        onLoginAsOther={() => navigateWithFullReload("/login?mode=new")}
        onSetUpNewDevice={() => navigateWithFullReload("/login?tab=setup&step=cloud")}
        onUnlockSuccess={unlock}
      />
    </div>
  );
}
