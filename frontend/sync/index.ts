// The cloud API client, its token store and the device identity.
export { ApiError, hasHttpStatus } from "./api-error";
export { ApiClient, apiClient } from "./api-client";
export { getBaseURL, isAcceptableApiUrl, setBaseURL } from "./cloud-address";
export type * from "./cloud-types";
export { deviceHeaders, getDeviceId, getDeviceLabel } from "./device-identity";
export { withNetworkRetry, type NetworkRetryOptions } from "./network-retry";
export { clearToken, getRefreshThreshold, getToken, refreshTokenSilently, setToken, type RefreshOutcome } from "./token-store";
