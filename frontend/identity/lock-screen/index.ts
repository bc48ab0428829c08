export { LockScreen } from "./lock-screen";
export { UserSelection, lockShortcutLabel } from "./user-selection";
export { PinPad } from "./pin-pad";
export { AuthCardShell } from "./auth-card-shell";
export { markRestoredForCloudLinkNotice, consumePostRestoreCloudLinkNotice, usePostRestoreCloudLinkNotice } from "./post-restore-notice";
