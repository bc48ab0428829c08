export { devLog, flushPendingCrashes, isExpectedSyncNoise, logCrash, type CrashContext, type CrashRecord } from "./crash-log";
export { addLogToBuffer } from "./api-log-buffer";
export { initErrorTracking, setTrackedTags, setTrackedUser, trackNavigation } from "./error-tracking";
export { crashFingerprint } from "./fingerprint";
export * from "./limits";
export { sanitizePayload } from "./sanitize";
export { reportClientError } from "./telemetry";
