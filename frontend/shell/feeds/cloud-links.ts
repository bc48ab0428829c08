/**
 * Links that arrive from the cloud (notifications, announcements) are checked before anything
 * follows them: an in-app path goes through the router, an http(s) address opens outside the app,
 * and anything else is only shown as text.
 */
import { invokeHost, isDesktopHost } from "@/foundation/host/bridge";

export type CloudLink = { kind: "route"; href: string } | { kind: "external"; href: string } | { kind: "text"; text: string };

export function classifyCloudLink(link: string): CloudLink {
  const text = link.trim();
  // One leading slash and no scheme or authority: a path of this app.
  if (/^\/(?![/\\])/.test(text) && !/[\u0000-\u001f\\]/.test(text)) return { kind: "route", href: text };
  try {
    const url = new URL(text);
    if ((url.protocol === "http:" || url.protocol === "https:") && url.hostname !== "") return { kind: "external", href: url.href };
  } catch {
    // not an absolute address
  }
  return { kind: "text", text: link };
}

/** Opens an http(s) address outside the app: the system browser under the host, a new tab with no opener in a browser. */
export async function openOutside(href: string): Promise<void> {
  if (isDesktopHost()) {
    try {
      await invokeHost("plugin:shell|open", { path: href });
    } catch (error) {
      console.error("Failed to open the link", error);
    }
    return;
  }
  window.open(href, "_blank", "noopener,noreferrer");
}
