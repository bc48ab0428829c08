/** Identity and access: the session, sign-in, permissions and the active store. */
export { AuthProvider, useAuth, type AuthContextValue } from "./session/auth-provider";
export { login, signInAfterCloudRestore, MULTI_STORE_MATCH_MESSAGE, OFFLINE_CLOUD_PASSWORD_MESSAGE } from "./session/sign-in";
export { linkCloudAccount, linkWithRelinkCode, useCloudLink } from "./session/cloud-link";
export * from "./admin-till-client";
export { changePin, loginFromHandoff, logout, verifyPin, type PinChangeResult } from "./session/session-actions";
export { useSessionStore } from "./session/session-store";
export type { SessionUser, RecentUser } from "./session-storage";
export {
  getRecentUsers,
  removeRecentUser,
  isImpersonatedSession,
  clearImpersonatedSession,
  IMPERSONATED_USER_STORAGE_KEY,
  IMPERSONATOR_RETURN_CODE_KEY,
} from "./session-storage";
export * from "./inspection-session";
export {
  useAutoLockStore,
  useAutoLockTimer,
  useSyncAutoLockDurationWithAccount,
  useLockShortcut,
  useLockOnFreshLoad,
} from "./auto-lock";
export { checkLoginLockout, formatLockoutRemaining, recordLoginFailure, recordLoginSuccess } from "./lockout";
export { hashPin, pinMatches, needsPinRehash, isBcryptHash } from "./pin-hash";
export * from "./users";
export { normalizeRole, checkIsAdmin, checkCanFactoryReset } from "./roles";
export * from "./permissions/catalog";
export * from "./permissions/has-permission";
export { defaultGroupId } from "./permissions/default-group-id";
export * from "./permissions/groups";
export * from "./permissions/use-permissions";
export { StoreProvider, useStore, loadStoreProfile, type StoreContextValue } from "./store/store-provider";
export * from "./store/store-reads";
export { CloudAccountProvider } from "./store/cloud-account-provider";
export { buildWidgetSnapshot, type WidgetAnswer } from "./store/widget-snapshot";
export { translate, storeTypeOf } from "./store/vocabulary";
export {
  capitalize,
  capitalizeWords,
  displayName,
  isUppercaseDisplay,
  useDisplayName,
  useUppercaseDisplay,
  useUppercaseDisplayClass,
} from "./store/display-case";
