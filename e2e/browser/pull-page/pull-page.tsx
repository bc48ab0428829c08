// A bare page around the pull-to-refresh gesture, bundled only for the browser tests: a scrolling
// column whose page registers its own refresh step, which counts its runs on the window.
import { createRoot } from "react-dom/client";
import {
  PullToRefreshIndicator,
  PullToRefreshProvider,
  usePullToRefresh,
  usePullToRefreshDispatcher,
  usePullToRefreshHandler,
} from "../../../frontend/shell/pull-to-refresh";

declare global {
  interface Window {
    pageStepRuns: number;
  }
}
window.pageStepRuns = 0;

function PageWithStep() {
  usePullToRefreshHandler(() => {
    window.pageStepRuns += 1;
  });
  return <p style={{ height: 2000 }}>Page content</p>;
}

function Column() {
  const pageStep = usePullToRefreshDispatcher();
  const { scrollRef, pullDistance, isRefreshing, threshold } = usePullToRefresh({ onRefresh: () => pageStep()?.() });
  return (
    <main ref={scrollRef} style={{ height: "100vh", overflowY: "auto" }}>
      <PullToRefreshIndicator pullDistance={pullDistance} isRefreshing={isRefreshing} threshold={threshold} />
      <PageWithStep />
    </main>
  );
}

createRoot(document.getElementById("root")!).render(
  <PullToRefreshProvider>
    <Column />
  </PullToRefreshProvider>,
);
