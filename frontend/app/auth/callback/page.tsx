import { HandoffCallbackPage } from "@/identity/handoff/handoff-callback";

export default function Page() {
  return <HandoffCallbackPage />;
}
