// The app commands the host answers. In a plain browser each call resolves at once and does
// nothing. The named calls do not catch: callers fire them without waiting, so a refusal surfaces
// as an unhandled rejection, which the frame reports as a crash.
import { invokeHost, isDesktopHost } from "./bridge";

export async function invokeAppCommand(command: string, args?: Record<string, unknown>): Promise<void> {
  if (!isDesktopHost()) return;
  await invokeHost(command, args);
}

export function mirrorAuthToken(token: string): Promise<void> {
  return invokeAppCommand("mirror_auth_token", { token });
}

export function clearMirroredAuthToken(): Promise<void> {
  return invokeAppCommand("clear_mirrored_auth_token");
}

export function writeWidgetSnapshot(snapshotJson: string): Promise<void> {
  return invokeAppCommand("write_widget_snapshot", { snapshotJson });
}

export function requestPinWidget(): Promise<void> {
  return invokeAppCommand("request_pin_widget");
}
