import { PageSkeleton } from "@/foundation/frame/page-skeleton";

export default function HelpPage() {
  return <PageSkeleton layout="cards" />;
}
