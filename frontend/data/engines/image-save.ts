/**
 * Saving the browser database image. Each save call takes a snapshot at once; saves run one after
 * another, and a step writes only the newest snapshot waiting, so a quick run of writes costs one
 * write of the newest image rather than one per write.
 */
export interface ImageSnapshot {
  image: Uint8Array;
  epoch: number;
  number: number;
}

export interface ImageSaverDeps {
  /** The core's write epoch now. */
  writeEpoch(): number;
  /** Writes the image; false (or a throw) when it was not written. */
  writeImage(image: Uint8Array): Promise<boolean>;
}

export interface ImageSaver {
  /** Snapshots `exportImage()` now; true once a snapshot at least this new has been written. */
  save(exportImage: () => Uint8Array): Promise<boolean>;
  /**
   * Writes a snapshot taken now at once, ahead of the save chain: a page being hidden may be gone
   * before a queued step starts. Writes already started were issued earlier and land before it.
   */
  flush(exportImage: () => Uint8Array): Promise<boolean>;
  hasUnpersistedWrites(): boolean;
}

export function createImageSaver(deps: ImageSaverDeps): ImageSaver {
  let pending: ImageSnapshot | null = null;
  let requested = 0;
  let savedEpoch = 0;
  let savedNumber = 0;
  let saveChain: Promise<void> = Promise.resolve();

  async function write(snapshot: ImageSnapshot): Promise<boolean> {
    let written = false;
    try {
      written = await deps.writeImage(snapshot.image);
    } catch {
      written = false;
    }
    if (written && snapshot.number > savedNumber) {
      savedEpoch = snapshot.epoch;
      savedNumber = snapshot.number;
    }
    return written;
  }

  async function writePending(): Promise<void> {
    const snapshot = pending;
    pending = null;
    if (snapshot) await write(snapshot); // else a later step already wrote it
  }

  return {
    async save(exportImage) {
      const number = ++requested;
      pending = { image: exportImage(), epoch: deps.writeEpoch(), number };
      const step = saveChain.then(writePending);
      saveChain = step;
      await step;
      return savedNumber >= number;
    },
    flush(exportImage) {
      const snapshot = { image: exportImage(), epoch: deps.writeEpoch(), number: ++requested };
      pending = null; // superseded by this snapshot
      return write(snapshot);
    },
    hasUnpersistedWrites: () => pending !== null || savedEpoch !== deps.writeEpoch(),
  };
}
