import { Suspense } from "react";
import { PageSkeleton } from "@/foundation/frame/page-skeleton";
import { SignInPage } from "@/identity/sign-in-page/sign-in-page";

export default function LoginPage() {
  return (
    <Suspense fallback={<PageSkeleton layout="centered" />}>
      <SignInPage />
    </Suspense>
  );
}
