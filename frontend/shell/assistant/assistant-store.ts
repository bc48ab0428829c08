/** The assistant's panel and conversation, in memory for the window. */
import { create } from "zustand";
import type { AnswerAction } from "./answer";

export interface AssistantMessage {
  id: string;
  role: "user" | "assistant";
  text: string;
  actions?: AnswerAction[];
  at: string;
}

interface AssistantPanelState {
  isOpen: boolean;
  messages: AssistantMessage[];
  open(): void;
  close(): void;
  append(message: AssistantMessage): void;
  clear(): void;
}

export function newMessageId(): string {
  return typeof crypto !== "undefined" && typeof crypto.randomUUID === "function" ? crypto.randomUUID() : `${Date.now()}-${Math.random().toString(36).slice(2)}`;
}

export const useAssistantPanel = create<AssistantPanelState>()((set) => ({
  isOpen: false,
  messages: [],
  open: () => set({ isOpen: true }),
  close: () => set({ isOpen: false }),
  append: (message) => set((state) => ({ messages: [...state.messages, message] })),
  clear: () => set({ messages: [] }),
}));
