// A bare page around the lock screen, bundled only for the browser tests: the real session over
// the browser database, with the staff and recent-user tiles the address names
// (?users=1|2), and the signed-in user shown once the lock screen lets someone in.
import { AppRouterContext, type AppRouterInstance } from "next/dist/shared/lib/app-router-context.shared-runtime";
import { useState } from "react";
import { createRoot } from "react-dom/client";
import { Toaster } from "sonner";
import { execute } from "../../../frontend/data/db";
import { QueryProvider } from "../../../frontend/foundation/query/query-provider";
import { AuthProvider, getRecentUsers, removeRecentUser, useAuth, type RecentUser } from "../../../frontend/identity";
import { LockScreen } from "../../../frontend/identity/lock-screen";

const STAFF: RecentUser[] = [
  { id: "u-ada", first_name: "Ada", last_name: "Obi", username: "ada", role: "sales_staff", last_login: "2026-03-01T08:00:00.000Z" },
  { id: "u-bayo", first_name: "Bayo", last_name: "Ike", username: "bayo", role: "manager", last_login: "2026-03-01T07:00:00.000Z" },
];

const params = new URLSearchParams(window.location.search);
const tiles = STAFF.slice(0, Number(params.get("users") ?? "2"));

// The lock screen only leaves for the dashboard without an unlock handler; nothing navigates here.
const router = { push() {}, replace() {}, refresh() {}, back() {}, forward() {}, prefetch() {} } as unknown as AppRouterInstance;

function SignedIn() {
  const { user } = useAuth();
  return <output data-testid="signed-in">{user ? user.username : ""}</output>;
}

function Page() {
  const [recent, setRecent] = useState(getRecentUsers);
  const [unlocked, setUnlocked] = useState(0);
  return (
    <main className="flex min-h-screen flex-col items-center justify-center gap-6 bg-background p-6 text-foreground">
      <LockScreen
        recentUsers={recent}
        onRemoveRecentUser={(id) => setRecent(removeRecentUser(id))}
        onLoginAsOther={() => undefined}
        onUnlockSuccess={() => setUnlocked((count) => count + 1)}
      />
      <output data-testid="unlocks">{unlocked}</output>
      <SignedIn />
    </main>
  );
}

async function start() {
  for (const user of STAFF) {
    await execute("INSERT OR IGNORE INTO users (id, first_name, last_name, username, pin, role, is_active) VALUES (?, ?, ?, ?, '1234', ?, 1)", [
      user.id,
      user.first_name,
      user.last_name,
      user.username,
      user.role,
    ]);
  }
  if (window.localStorage.getItem("kelvo_recent_users") === null) {
    window.localStorage.setItem("kelvo_recent_users", JSON.stringify(tiles));
  }
  createRoot(document.getElementById("root")!).render(
    <AppRouterContext.Provider value={router}>
      <QueryProvider>
        <AuthProvider>
          <Page />
        </AuthProvider>
      </QueryProvider>
      <Toaster />
    </AppRouterContext.Provider>,
  );
}

void start();
