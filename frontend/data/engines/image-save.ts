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
  hasUnpersistedWrites(): boolean;
}

export function createImageSaver(deps: ImageSaverDeps): ImageSaver {
  let pending: ImageSnapshot | null = null;
  let requested = 0;
  let savedEpoch = 0;
  let savedNumber = 0;
  let saveChain: Promise<void> = Promise.resolve();

  async function writePending(): Promise<void> {
    const snapshot = pending;
    pending = null;
    if (!snapshot) return; // a later step already wrote it
    let written = false;
    try {
      written = await deps.writeImage(snapshot.image);
    } catch {
      written = false;
    }
    if (written) {
      savedEpoch = snapshot.epoch;
      savedNumber = snapshot.number;
    }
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
    hasUnpersistedWrites: () => pending !== null || savedEpoch !== deps.writeEpoch(),
  };
}
