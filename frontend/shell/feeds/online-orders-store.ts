/** Whether the online-orders dialog is open; the bell opens it. */
import { create } from "zustand";

interface OnlineOrdersDialogState {
  isOpen: boolean;
  onOpen(): void;
  onClose(): void;
}

export const useOnlineOrdersDialog = create<OnlineOrdersDialogState>()((set) => ({
  isOpen: false,
  onOpen: () => set({ isOpen: true }),
  onClose: () => set({ isOpen: false }),
}));
