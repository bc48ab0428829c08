/**
 * What the System tab works out about this device: whether and how to offer installation on an
 * iPhone or iPad, the platform, and the download links for the latest published version.
 */
import { APP_VERSION, DOWNLOAD_URL, UPDATER_JSON_URL } from "@/foundation/build/constants";

export interface DeviceFacts {
  userAgent: string;
  maxTouchPoints: number;
  underHost: boolean;
  standalone: boolean;
  /** The legacy Windows-phone stream object is on the window. */
  hasMsStream: boolean;
}

export type IosInstallCase = "hidden" | "safari" | "other-browser";

// Browsers and in-app browsers on iOS that cannot add a page to the Home Screen.
const OTHER_IOS_BROWSERS = /CriOS|FxiOS|EdgiOS|OPiOS|mercury|FBAN|FBAV|Instagram|Line\/|MicroMessenger|LinkedInApp|Twitter|Pinterest|Snapchat|GSA\//i;

export function isIos({ userAgent, maxTouchPoints }: Pick<DeviceFacts, "userAgent" | "maxTouchPoints">): boolean {
  // An iPad asking for desktop sites reports a Macintosh, but a Mac has no touch points.
  return /iPad|iPhone|iPod/.test(userAgent) || (/Macintosh/.test(userAgent) && maxTouchPoints > 1);
}

export function iosInstallCase(device: DeviceFacts): IosInstallCase {
  if (device.underHost || device.standalone || device.hasMsStream || !isIos(device)) return "hidden";
  return /Safari/.test(device.userAgent) && !OTHER_IOS_BROWSERS.test(device.userAgent) ? "safari" : "other-browser";
}

export function platformOf(userAgent: string): string {
  if (userAgent.includes("Mac")) return "MacOS";
  return userAgent.includes("Win") ? "Windows" : "Linux";
}

export interface DownloadTarget {
  label: string;
  key: string;
  href: string;
}

/** The four download links of a version ("v" in front or not). */
export function downloadTargets(version: string): DownloadTarget[] {
  const plain = version.replace(/^v/, "");
  const base = `${DOWNLOAD_URL}/v${plain}/`;
  return [
    { label: "Windows", key: "windows", href: `${base}Kelvora_${plain}_x64_en-US.msi` },
    { label: "macOS", key: "macos", href: `${base}Kelvora_${plain}_aarch64.dmg` },
    { label: "Linux", key: "linux", href: `${base}Kelvora_${plain}_amd64.AppImage` },
    { label: "Android (APK)", key: "android", href: `${base}Kelvora-Android.apk` },
  ];
}

/** The version the update manifest publishes; the program's own when it cannot be read. */
export async function fetchLatestVersion(fetcher: typeof fetch = fetch): Promise<string> {
  try {
    const answer = await fetcher(UPDATER_JSON_URL);
    if (!answer.ok) throw new Error(`HTTP ${answer.status}`);
    const { version } = (await answer.json()) as { version?: unknown };
    if (typeof version !== "string" || version.trim() === "") throw new Error("The manifest names no version");
    return version.trim().replace(/^v/, "");
  } catch (error) {
    console.warn("Could not read the latest release; offering this version's downloads", error);
    return APP_VERSION;
  }
}
