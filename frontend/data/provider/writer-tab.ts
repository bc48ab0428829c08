/**
 * What the database provider follows of the browser writer lock: whether this tab is the writer,
 * when that changes, when a promotion failed, and the two ways of asking to become the writer.
 * Inside the desktop program the page is always the writer and nothing is ever handed over.
 */
import {
  forceWriterTakeover,
  isWriterTab,
  onPromotionFailed,
  onWriterTabChange,
  requestWriterHandoff,
  type TakeoverAnswer,
} from "../db";

export type WriterHandoffAnswer = TakeoverAnswer;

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

/** The page's own writer lock. */
export const PAGE_WRITER_TAB: WriterTabSource = {
  isWriterTab,
  onWriterTabChange,
  onPromotionFailed,
  requestWriterHandoff,
  forceWriterTakeover,
};
