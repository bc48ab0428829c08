"use client";

import { useRouter } from "next/navigation";
import { useState } from "react";
import { useAuth } from "../session/auth-provider";
import type { RecentUser } from "../session-storage";
import { PinEntry } from "./pin-entry";
import { tileAccent } from "./tile-accents";
import { UserSelection } from "./user-selection";

interface LockScreenProps {
  recentUsers: RecentUser[];
  onRemoveRecentUser(id: string): void;
  onLoginAsOther(): void;
  onSetUpNewDevice?(): void;
  onUnlockSuccess?(): void;
  defaultUser?: RecentUser;
}

/** The recent users' tiles and the chosen user's PIN: the sign-in page with tiles and the lock overlay. */
export function LockScreen({ recentUsers, onRemoveRecentUser, onLoginAsOther, onSetUpNewDevice, onUnlockSuccess, defaultUser }: LockScreenProps) {
  const { login } = useAuth();
  const router = useRouter();
  const [chosen, setChosen] = useState<RecentUser | null>(defaultUser ?? null);

  if (!chosen) {
    return (
      <UserSelection
        recentUsers={recentUsers}
        onSelectUser={setChosen}
        onRemoveUser={onRemoveRecentUser}
        onLoginAsOther={onLoginAsOther}
        onSetUpNewDevice={onSetUpNewDevice}
      />
    );
  }
  const position = Math.max(0, recentUsers.findIndex((user) => user.id === chosen.id));
  return (
    <PinEntry
      key={chosen.id}
      user={chosen}
      accent={tileAccent(position)}
      login={login}
      onSuccess={() => (onUnlockSuccess ? onUnlockSuccess() : router.push("/dashboard"))}
      onBack={() => setChosen(null)}
    />
  );
}
