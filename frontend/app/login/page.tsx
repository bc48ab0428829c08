import { PageSkeleton } from "@/foundation/frame/page-skeleton";

export default function LoginPage() {
  return <PageSkeleton layout="centered" />;
}
