/** Whether the till screen runs full screen; while it does the frame hides its sidebar and header. */
import { create } from "zustand";

interface PosFullscreenState {
  isFullscreen: boolean;
  setFullscreen(flag: boolean): void;
}

export const usePosFullscreenStore = create<PosFullscreenState>()((set) => ({
  isFullscreen: false,
  setFullscreen: (flag) => set({ isFullscreen: flag }),
}));
