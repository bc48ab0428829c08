import { PageSkeleton } from "@/foundation/frame/page-skeleton";

export default function StartPage() {
  return <PageSkeleton layout="centered" />;
}
