/** The confirmation before leaving a store with unfinished stock work on this device; null when there is none. */
export interface WorkInProgressPrompt {
  title: string;
  description: string;
}

export function workInProgressPrompt(storeName: string | null | undefined, work: { audit: boolean; adjustment: boolean }): WorkInProgressPrompt | null {
  const name = storeName || "this store";
  if (work.audit && work.adjustment) {
    return {
      title: "Work in Progress",
      description: `You have an unfinished stock audit and adjustment in progress for ${name}. Your in-progress work stays saved locally on this device and will be waiting when you return.`,
    };
  }
  if (work.adjustment) {
    return {
      title: "Stock Adjustment in Progress",
      description: `You have an unfinished stock adjustment in progress for ${name}. Your in-progress items stay saved locally on this device and will be waiting when you return.`,
    };
  }
  if (work.audit) {
    return {
      title: "Stock Audit in Progress",
      description: `You have an active stock count in progress for ${name}. Your counted rows stay saved locally on this device and will be waiting when you return.`,
    };
  }
  return null;
}
