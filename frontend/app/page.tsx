import { NotFoundOffStartPath } from "@/foundation/frame/not-found-off-start";
import { PageSkeleton } from "@/foundation/frame/page-skeleton";

export default function StartPage() {
  return (
    <NotFoundOffStartPath>
      <PageSkeleton layout="centered" />
    </NotFoundOffStartPath>
  );
}
