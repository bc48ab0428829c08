// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from "vitest";
import { consumePostRestoreCloudLinkNotice, markRestoredForCloudLinkNotice } from "./post-restore-notice";

describe("post-restore notice", () => {
  beforeEach(() => window.sessionStorage.clear());

  it("shows once after a restore on an unlinked device and never on a linked one", () => {
    markRestoredForCloudLinkNotice();
    expect(window.sessionStorage.getItem("kelvo_just_restored")).toBe("1");
    expect([consumePostRestoreCloudLinkNotice(false), consumePostRestoreCloudLinkNotice(false)]).toEqual([true, false]);

    markRestoredForCloudLinkNotice();
    expect([consumePostRestoreCloudLinkNotice(true), consumePostRestoreCloudLinkNotice(false)]).toEqual([false, false]);
  });
});
