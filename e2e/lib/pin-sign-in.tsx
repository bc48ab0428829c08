// What the test pages that mount screens without the sign-in page share: the PIN sign-in form, and
// the providers a screen runs in (the real database, session and store).
import { useState, type ComponentType } from "react";
import { createRoot } from "react-dom/client";
import { DatabaseProvider } from "../../frontend/data/provider";
import { Toaster } from "../../frontend/foundation/frame/toaster";
import { QueryProvider } from "../../frontend/foundation/query/query-provider";
import { Button, Input, Label, TooltipProvider } from "../../frontend/foundation/ui";
import { AuthProvider, StoreProvider, useAuth } from "../../frontend/identity";

export function PinSignIn() {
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

/** Renders `Screen` into #root inside the database, session and store providers, with the toaster. */
export function mountWithSession(Screen: ComponentType): void {
  createRoot(document.getElementById("root")!).render(
    <QueryProvider>
      <DatabaseProvider>
        <AuthProvider>
          <StoreProvider>
            <Screen />
          </StoreProvider>
        </AuthProvider>
      </DatabaseProvider>
      <Toaster />
    </QueryProvider>,
  );
}

/** Renders `Screen` as `mountWithSession` does, behind the PIN sign-in and with the app's slow tooltips. */
export function mountSignedIn(Screen: ComponentType): void {
  function SignedInScreen() {
    const { user } = useAuth();
    if (!user) return <PinSignIn />;
    return (
      <TooltipProvider delayDuration={1000}>
        <Screen />
      </TooltipProvider>
    );
  }
  mountWithSession(SignedInScreen);
}
