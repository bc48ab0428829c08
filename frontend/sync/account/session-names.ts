// How a signed-in session is named on the sessions list.
import type { CloudSession } from "../cloud-types";

const HIDDEN_NAMES = new Set(["unknown", "auth_token", "web"]);

const SYSTEMS: [needle: string, name: string][] = [
  ["Windows NT 10.0", "Windows 10/11"],
  ["Windows NT", "Windows"],
  // Before "Mac OS X": an iPhone's user agent says "like Mac OS X" too.
  ["iPhone", "iOS"],
  ["Mac OS X", "macOS"],
  ["Android", "Android"],
  ["Linux", "Linux"],
];

const BROWSERS: [needle: string, name: string][] = [
  ["Edg", "Edge"],
  ["Chrome", "Chrome"],
  ["Firefox", "Firefox"],
  ["Safari", "Safari"],
];

const firstMatch = (text: string, table: [string, string][], fallback: string) => table.find(([needle]) => text.includes(needle))?.[1] ?? fallback;

/** The session's own name, else "<browser> on <system>" from its user agent. */
export function sessionDisplayName(session: Pick<CloudSession, "name" | "user_agent">): string {
  const name = session.name?.trim() ?? "";
  if (name !== "" && !HIDDEN_NAMES.has(name.toLowerCase())) return name;
  const agent = session.user_agent ?? "";
  if (agent === "") return name.toLowerCase() === "web" ? "Web Browser" : "Unknown Device";
  return `${firstMatch(agent, BROWSERS, "Unknown Browser")} on ${firstMatch(agent, SYSTEMS, "Unknown OS")}`;
}

/** True for a phone's user agent (the list shows a phone icon for it). */
export function isPhoneSession(session: Pick<CloudSession, "user_agent">): boolean {
  const agent = (session.user_agent ?? "").toLowerCase();
  return agent.includes("android") || agent.includes("iphone");
}
