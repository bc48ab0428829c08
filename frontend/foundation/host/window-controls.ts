// The host's window operations, as the title bar uses them. The host applies each to the window
// whose page sent it.
import { invokeHost, onHostEvent } from "./bridge";

export interface WindowResized {
  width: number;
  height: number;
  maximized: boolean;
}

export interface HostWindow {
  minimize(): Promise<unknown>;
  toggleMaximize(): Promise<unknown>;
  close(): Promise<unknown>;
  isMaximized(): Promise<boolean>;
  startDragging(): Promise<unknown>;
  onResized(handler: (size: WindowResized) => void): () => void;
}

export function currentHostWindow(): HostWindow {
  const call = (operation: string) => invokeHost(`plugin:window|${operation}`);
  return {
    minimize: () => call("minimize"),
    toggleMaximize: () => call("toggle_maximize"),
    close: () => call("close"),
    isMaximized: async () => (await call("is_maximized")) === true,
    startDragging: () => call("start_dragging"),
    onResized: (handler) => onHostEvent<WindowResized>("window-resized", handler),
  };
}
