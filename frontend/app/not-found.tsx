// The not-found page: for client navigation to a path outside the route table, and as the
// static 404.html. Plain black on white (white on black in dark mode), independent of the theme.
import { DocumentTitle } from "@/foundation/frame/document-title";

export default function NotFound() {
  return (
    <>
      <DocumentTitle title="404: This page could not be found." />
      <div className="flex flex-1 items-center justify-center bg-white text-black dark:bg-black dark:text-white">
        <h1 className="mr-5 inline-block border-r border-black/30 pr-6 text-2xl leading-[49px] font-medium dark:border-white/30">
          404
        </h1>
        <h2 className="inline-block text-sm leading-[49px] font-normal">This page could not be found.</h2>
      </div>
    </>
  );
}
