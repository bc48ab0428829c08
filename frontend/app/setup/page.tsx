import { Suspense } from "react";
import { PageSkeleton } from "@/foundation/frame/page-skeleton";
import { SetupRedirect } from "@/identity/setup/setup-redirect";

export default function SetupPage() {
  return (
    <Suspense fallback={<PageSkeleton layout="centered" />}>
      <SetupRedirect />
    </Suspense>
  );
}
