import { describe, expect, it } from "vitest";
import { buildExportFilename } from "./export-filename";

describe("export file names", () => {
  const at = new Date(2024, 2, 5, 17, 30);

  it.each([
    ["Kaduna Main Branch!", "Kaduna-Main-Branch"],
    ["  Pharmacie   Étoile  ", "Pharmacie-Etoile"],
    ["../etc/passwd", "etcpasswd"],
    ["!!!", "Store"],
    ["", "Store"],
    ["-- A --", "A"],
    [`${"a".repeat(39)} b`, "a".repeat(39)],
  ])("names the store %j as %j", (storeName, part) => {
    expect(buildExportFilename({ kind: "DeviceReport", extension: "txt", storeName, at })).toBe(
      `Kelvora_${part}_DeviceReport_2024-03-05_1730.txt`,
    );
  });

  it("writes the local time, not UTC", () => {
    // Lagos is UTC+1: 23:45 UTC is already the next local day.
    const name = buildExportFilename({ kind: "Catalog", extension: "csv", storeName: "Shop", at: new Date("2024-12-31T23:45:00Z") });
    expect(name).toBe("Kelvora_Shop_Catalog_2025-01-01_0045.csv");
  });
});
