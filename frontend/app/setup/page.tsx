import { PageSkeleton } from "@/foundation/frame/page-skeleton";

export default function SetupPage() {
  return <PageSkeleton layout="centered" />;
}
