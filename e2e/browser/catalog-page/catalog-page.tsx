// A page around the catalog's screens, bundled only for the browser tests, until the signed-in
// layout hosts them: the frame's services (database, session, store; not the router's deep
// links, there is no router here), a PIN sign-in form and
// the screen named by `?screen=` (services, categories or units). The test seeds the database
// through `window.catalogPage` before it signs in.
import { useState } from "react";
import { createRoot } from "react-dom/client";
import { CategorySettings } from "../../../frontend/catalog/category-settings";
import { ServicesTab } from "../../../frontend/catalog/services-tab";
import { UnitSettings } from "../../../frontend/catalog/unit-settings";
import { execute, query } from "../../../frontend/data/db";
import { insert } from "../../../frontend/data/writes";
import { DatabaseProvider } from "../../../frontend/data/provider";
import { Toaster } from "../../../frontend/foundation/frame/toaster";
import { QueryProvider } from "../../../frontend/foundation/query/query-provider";
import { Button, Input, Label } from "../../../frontend/foundation/ui";
import { AuthProvider, hashPin, StoreProvider, useAuth } from "../../../frontend/identity";
import { connectStockLedger } from "../../../frontend/stock";

declare global {
  interface Window {
    catalogPage: { execute: typeof execute; query: typeof query; insert: typeof insert; hashPin: typeof hashPin };
  }
}
window.catalogPage = { execute, query, insert, hashPin };

const SCREENS = { services: ServicesTab, categories: CategorySettings, units: UnitSettings };

function PinSignIn() {
  const { login } = useAuth();
  const [username, setUsername] = useState("");
  const [pin, setPin] = useState("");
  const [refused, setRefused] = useState(false);
  return (
    <form
      className="flex max-w-xs flex-col gap-2 p-4"
      onSubmit={async (event) => {
        event.preventDefault();
        setRefused(!(await login(username, pin)));
      }}
    >
      <Label htmlFor="username">Username</Label>
      <Input id="username" value={username} onChange={(e) => setUsername(e.target.value)} />
      <Label htmlFor="pin">PIN</Label>
      <Input id="pin" type="password" inputMode="numeric" value={pin} onChange={(e) => setPin(e.target.value)} />
      <Button type="submit">Sign in</Button>
      {refused && <p role="alert">Sign-in refused</p>}
    </form>
  );
}

function Screen() {
  const { user, isHydrated } = useAuth();
  if (!isHydrated) return null;
  if (!user) return <PinSignIn />;
  const Shown = SCREENS[(new URLSearchParams(window.location.search).get("screen") ?? "services") as keyof typeof SCREENS];
  return (
    <main className="p-4" data-testid="signed-in">
      <Shown />
    </main>
  );
}

createRoot(document.getElementById("root")!).render(
  <QueryProvider>
    <DatabaseProvider beforeOpen={connectStockLedger}>
      <AuthProvider>
        <StoreProvider>
          <Screen />
        </StoreProvider>
      </AuthProvider>
    </DatabaseProvider>
    <Toaster />
  </QueryProvider>,
);
