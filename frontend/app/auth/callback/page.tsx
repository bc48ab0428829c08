import { PageSkeleton } from "@/foundation/frame/page-skeleton";

export default function AuthCallbackPage() {
  return <PageSkeleton layout="centered" />;
}
