import { PageSkeleton } from "@/foundation/frame/page-skeleton";

export default function PosPage() {
  return <PageSkeleton layout="pos" />;
}
