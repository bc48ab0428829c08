"use client";

// The render-error boundary around the whole frame below the title bar. It stays on its error
// screen until the document is reloaded.
import { Component, type ErrorInfo, type ReactNode } from "react";
import { BUILD_SHA } from "../build/constants";
import { isChunkLoadError, shouldReloadForChunkError } from "./chunk-load-recovery";
import { reportFatalError } from "./crash-reporting";
import { ErrorScreen } from "./error-screen";
import { reloadDocument } from "./navigation";

interface ErrorBoundaryState {
  hasError: boolean;
  error: unknown;
  resetArmed: boolean;
}

export class ErrorBoundary extends Component<{ children: ReactNode }, ErrorBoundaryState> {
  state: ErrorBoundaryState = { hasError: false, error: null, resetArmed: false };

  static getDerivedStateFromError(error: unknown): Partial<ErrorBoundaryState> {
    return { hasError: true, error, resetArmed: false };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error("Uncaught component error:", error, info.componentStack);
    reportFatalError(error, { componentStack: info.componentStack ?? undefined });
    if (isChunkLoadError(error) && shouldReloadForChunkError(BUILD_SHA)) reloadDocument();
  }

  render(): ReactNode {
    if (!this.state.hasError) return this.props.children;
    return (
      <ErrorScreen
        error={this.state.error}
        resetArmed={this.state.resetArmed}
        onArmReset={(armed) => this.setState({ resetArmed: armed })}
      />
    );
  }
}
