import { NotFoundOffStartPath } from "@/foundation/frame/not-found-off-start";
import { StartLanding } from "@/identity/sign-in-page/start-landing";

export default function StartPage() {
  return (
    <NotFoundOffStartPath>
      <StartLanding />
    </NotFoundOffStartPath>
  );
}
