/**
 * What the database provider needs to know about the browser writer lock: whether this tab is the
 * writer, when that changes, when a promotion failed, and the two ways of asking to become the
 * writer. The writer lock installs its own implementation with `setWriterTabSource`; until then
 * every tab is the writer and nothing is ever handed over (as inside the desktop program).
 */
import { defaultBrowserPersistence } from "../engines/browser-persistence";

export type WriterHandoffAnswer = "acked" | "timeout" | "unsupported";

export interface WriterTabSource {
  isWriterTab(): boolean;
  /** Calls the listener with the new role whenever it changes; answers a remover. */
  onWriterTabChange(listener: (isWriter: boolean) => void): () => void;
  /** Calls the listener when this tab obtained the lock but could not reload the saved image. */
  onPromotionFailed(listener: () => void): () => void;
  /** Asks the writer to save and hand over. */
  requestWriterHandoff(): Promise<WriterHandoffAnswer>;
  /** Takes the lock from the writer; true when this tab is now the writer. */
  forceWriterTakeover(): Promise<boolean>;
}

const noRemover = () => () => {};

export const SINGLE_WRITER_SOURCE: WriterTabSource = {
  isWriterTab: () => defaultBrowserPersistence.isWriterTab(),
  onWriterTabChange: noRemover,
  onPromotionFailed: noRemover,
  requestWriterHandoff: async () => "unsupported",
  forceWriterTakeover: async () => defaultBrowserPersistence.isWriterTab(),
};

let source: WriterTabSource = SINGLE_WRITER_SOURCE;

/** Replaces the writer-tab source; providers mounted afterwards use it. */
export function setWriterTabSource(next: WriterTabSource): void {
  source = next;
}

export function getWriterTabSource(): WriterTabSource {
  return source;
}
