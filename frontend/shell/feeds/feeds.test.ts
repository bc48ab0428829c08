// @vitest-environment jsdom
// The feeds' rules: which cloud links are followed and how, which broadcasts reach the bell, and
// the read list per store that survives bad stored values.
import { beforeEach, describe, expect, it } from "vitest";
import { addReadBroadcastId, broadcastEntries, getReadBroadcastIds, readBroadcasts } from "./broadcasts";
import { classifyCloudLink } from "./cloud-links";
import { readNotifications } from "./notifications";

describe("links from the cloud", () => {
  it.each([
    ["/inventory", { kind: "route", href: "/inventory" }],
    ["/reports?tab=daily_close", { kind: "route", href: "/reports?tab=daily_close" }],
    ["https://kelvora.app/news", { kind: "external", href: "https://kelvora.app/news" }],
    ["http://example.test/a b", { kind: "external", href: "http://example.test/a%20b" }],
    ["//evil.test/x", { kind: "text", text: "//evil.test/x" }],
    ["/\\evil.test", { kind: "text", text: "/\\evil.test" }],
    ["javascript:alert(1)", { kind: "text", text: "javascript:alert(1)" }],
    ["data:text/html,<b>x</b>", { kind: "text", text: "data:text/html,<b>x</b>" }],
    ["file:///etc/passwd", { kind: "text", text: "file:///etc/passwd" }],
    ["inventory", { kind: "text", text: "inventory" }],
  ])("%s", (link, expected) => {
    expect(classifyCloudLink(link)).toEqual(expected);
  });
});

describe("bell entries", () => {
  it("takes only the non-urgent broadcasts, marked read from the store's list, and reads answers of any shape", () => {
    const broadcasts = readBroadcasts({
      success: true,
      data: [
        { id: "b1", type: "warning", title: "Maintenance", message: "Tonight 10pm" },
        { id: "b2", type: "success", title: "New", message: "Reports" },
        { id: "b3", type: "info", title: "Tip", message: "Scan" },
        { title: "no id" },
      ],
    });
    expect(broadcastEntries(broadcasts, ["broadcast-b2"])).toEqual([
      { id: "broadcast-b2", title: "New", description: "Reports", time: "System Broadcast", type: "success", isRead: true, category: "broadcast" },
      { id: "broadcast-b3", title: "Tip", description: "Scan", time: "System Broadcast", type: "info", isRead: false, category: "broadcast" },
    ]);
    expect(readBroadcasts({ success: false, data: [{ id: "x" }] })).toEqual([]);
    expect(readBroadcasts("<html>")).toEqual([]);
    expect(readNotifications({ data: [] })).toEqual([]);
    expect(readNotifications([{ id: "n1", title: "T", description: "D", time: "now", type: "x", isRead: true, link: "/pos" }])).toEqual([
      { id: "n1", title: "T", description: "D", time: "now", type: "x", isRead: true, link: "/pos" },
    ]);
  });

  describe("the read list", () => {
    beforeEach(() => localStorage.clear());

    it("keeps one list per store and counts an unreadable value as empty", () => {
      expect(addReadBroadcastId("s1", "broadcast-b2")).toEqual(["broadcast-b2"]);
      expect(addReadBroadcastId("s1", "broadcast-b2")).toEqual(["broadcast-b2"]);
      expect(localStorage.getItem("kelvora.readBroadcastIds.s1")).toBe('["broadcast-b2"]');
      expect(getReadBroadcastIds("s2")).toEqual([]);
      localStorage.setItem("kelvora.readBroadcastIds.s3", "{not json");
      expect(getReadBroadcastIds("s3")).toEqual([]);
      localStorage.setItem("kelvora.readBroadcastIds.s4", '{"a":1}');
      expect(getReadBroadcastIds("s4")).toEqual([]);
    });
  });
});
