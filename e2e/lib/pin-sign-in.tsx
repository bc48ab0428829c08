// The PIN sign-in form of the test pages that mount screens without the sign-in page.
import { useState } from "react";
import { Button, Input, Label } from "../../frontend/foundation/ui";
import { useAuth } from "../../frontend/identity";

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
