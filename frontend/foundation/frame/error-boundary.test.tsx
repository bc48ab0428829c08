// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("./navigation", () => ({ reloadDocument: vi.fn(), navigateWithFullReload: vi.fn() }));
vi.mock("./crash-reporting", () => ({ reportFatalError: vi.fn() }));
vi.mock("../storage/keyval", () => ({ deleteKeyvalDatabase: vi.fn(async () => {}) }));

const { reloadDocument } = await import("./navigation");
const { reportFatalError } = await import("./crash-reporting");
const { deleteKeyvalDatabase } = await import("../storage/keyval");
const { ErrorBoundary } = await import("./error-boundary");

function Thrower({ error }: { error: unknown }): never {
  throw error;
}

function renderCrash(error: unknown) {
  return render(
    <ErrorBoundary>
      <Thrower error={error} />
    </ErrorBoundary>,
  );
}

describe("ErrorBoundary", () => {
  beforeEach(() => {
    localStorage.clear();
    vi.spyOn(console, "error").mockImplementation(() => {});
    vi.mocked(reloadDocument).mockClear();
    vi.mocked(reportFatalError).mockClear();
  });
  afterEach(() => {
    cleanup();
    vi.mocked(console.error).mockRestore();
  });

  it("shows the error screen with the message and reports the crash as fatal", () => {
    const error = new Error("cart exploded");
    renderCrash(error);
    expect(screen.getByText("Something Went Wrong")).toBeTruthy();
    expect(screen.getByText("The application encountered an unexpected interface crash:")).toBeTruthy();
    expect(screen.getByText("cart exploded")).toBeTruthy();
    expect(console.error).toHaveBeenCalledWith("Uncaught component error:", error, expect.any(String));
    expect(reportFatalError).toHaveBeenCalledWith(error, expect.objectContaining({ componentStack: expect.any(String) }));
    expect(reloadDocument).not.toHaveBeenCalled();

    fireEvent.click(screen.getByText("Reload Application"));
    expect(reloadDocument).toHaveBeenCalledTimes(1);
  });

  it("reloads once per build for a failed script load", () => {
    renderCrash(new Error("Loading chunk 9 failed"));
    expect(reloadDocument).toHaveBeenCalledTimes(1);
    cleanup();
    renderCrash(new Error("Loading chunk 9 failed"));
    expect(reloadDocument).toHaveBeenCalledTimes(1);
    expect(reportFatalError).toHaveBeenCalledTimes(2);
  });

  it("arms and disarms the reset, and resets by deleting the local data", async () => {
    renderCrash("not an Error object");
    expect(screen.getByText("not an Error object")).toBeTruthy();

    fireEvent.click(screen.getByText("Reset App Data"));
    expect(screen.queryByText("Reset App Data")).toBeNull();
    expect(screen.getByText("deletes all data stored on this device")).toBeTruthy();
    fireEvent.click(screen.getByText("Keep my data"));
    expect(screen.getByText("Reset App Data")).toBeTruthy();

    localStorage.setItem("kelvo_user", "{}");
    fireEvent.click(screen.getByText("Reset App Data"));
    fireEvent.click(screen.getByText("Delete local data and reset"));
    await waitFor(() => expect(reloadDocument).toHaveBeenCalledTimes(1));
    expect(deleteKeyvalDatabase).toHaveBeenCalledTimes(1);
    expect(localStorage.length).toBe(0);
  });

  it("still resets when the local database cannot be deleted", async () => {
    vi.mocked(deleteKeyvalDatabase).mockRejectedValueOnce(new Error("blocked"));
    renderCrash(new Error("x"));
    localStorage.setItem("kelvo_user", "{}");
    fireEvent.click(screen.getByText("Reset App Data"));
    fireEvent.click(screen.getByText("Delete local data and reset"));
    await waitFor(() => expect(reloadDocument).toHaveBeenCalledTimes(1));
    expect(console.error).toHaveBeenCalledWith("Failed to delete local database", expect.any(Error));
    expect(localStorage.length).toBe(0);
  });
});
