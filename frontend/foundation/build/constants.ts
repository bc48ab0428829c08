// Constants fixed when the front end is built. Build settings come from the build environment
// (inlined by the bundler from NEXT_PUBLIC_KELVORA_* variables, see next.config.ts) and fall back
// to the defaults below.

function setting(value: string | undefined, fallback: string): string {
  const trimmed = value?.trim();
  return trimmed ? trimmed : fallback;
}

function withoutTrailingSlash(url: string): string {
  return url.replace(/\/+$/, "");
}

export const APP_NAME = "Kelvora";
export const APP_VERSION = "0.0.43";

/** First 8 characters of the source revision, or "local" when the build has none. */
export const BUILD_SHA = setting(process.env.NEXT_PUBLIC_KELVORA_BUILD_SHA, "local").slice(0, 8);

export const API_BASE_URL = withoutTrailingSlash(
  setting(process.env.NEXT_PUBLIC_KELVORA_API_BASE_URL, "https://api.kelvora.app/api/v1"),
);
export const WEB_APP_URL = withoutTrailingSlash(setting(process.env.NEXT_PUBLIC_KELVORA_WEB_APP_URL, "https://kelvora.app"));
export const GUIDES_URL = `${WEB_APP_URL}/guides`;
/** Host and path of the online storefront, without scheme. */
export const STOREFRONT_BASE_URL = setting(
  process.env.NEXT_PUBLIC_KELVORA_STOREFRONT_BASE_URL,
  `${new URL(WEB_APP_URL).host}/store`,
);
export const DOWNLOAD_URL = withoutTrailingSlash(
  setting(process.env.NEXT_PUBLIC_KELVORA_DOWNLOAD_URL, "https://downloads.kelvora.app"),
);
export const UPDATER_JSON_URL = `${DOWNLOAD_URL}/updater.json`;
/** The PIN of the demo stores' cashier account; only its hash is stored. */
export const DEMO_CASHIER_PIN = setting(process.env.NEXT_PUBLIC_KELVORA_DEMO_CASHIER_PIN, "2580");
export const SUPPORT_EMAIL = setting(process.env.NEXT_PUBLIC_KELVORA_SUPPORT_EMAIL, "support@kelvora.app");
export const SYSTEM_EMAIL = setting(process.env.NEXT_PUBLIC_KELVORA_SYSTEM_EMAIL, "system@kelvora.app");
/** The error-tracking service's ingest address (DSN); empty keeps the client off. */
export const ERROR_TRACKING_DSN = setting(process.env.NEXT_PUBLIC_KELVORA_ERROR_TRACKING_DSN, "");

/**
 * The bcrypt hash of the bootstrap admin PIN (build setting BOOTSTRAP_ADMIN_PIN, made into this hash
 * by the build); the fallback is the hash of the default PIN 0000.
 */
export const BOOTSTRAP_ADMIN_PIN_HASH = setting(
  process.env.NEXT_PUBLIC_KELVORA_BOOTSTRAP_ADMIN_PIN_HASH,
  "$2b$10$bKWqf0Fs4UGhhDH4G6jmgu3bVaJbTKG7NX135bfyqPt85VGR0YC2a",
);

/** The maker's web address printed on documents after "Powered by ". */
export const MAKER_WEB_ADDRESS = setting(process.env.NEXT_PUBLIC_KELVORA_MAKER_WEB_ADDRESS, new URL(WEB_APP_URL).host);

export const RECEIPT_FOOTER_DEFAULT = "Thank you for your patronage!";

/** True only in a development build (`next dev`); shipped builds are production builds. */
export const isDevelopment = process.env.NODE_ENV === "development";
