import { describe, expect, it } from "vitest";
import { staffListCsv, staffRoleLabel } from "./staff-display";
import type { StaffRow } from "./staff-records";

const row = (fields: Partial<StaffRow>): StaffRow => ({
  id: "u",
  first_name: "Ada",
  last_name: "Obi",
  username: "ada",
  email: null,
  role: "sales_staff",
  store_id: "store-1",
  is_active: 1,
  created_at: "2026-03-04T10:00:00.000Z",
  permission_group_id: null,
  has_pin: 1,
  permission_group_name: null,
  ...fields,
});

describe("staff list export", () => {
  it("guards formula starts with a tab and quotes commas, quotes and line breaks", () => {
    const csv = staffListCsv([
      row({ first_name: "=SUM(A1)", last_name: null, email: "+234@x" }),
      row({ first_name: "Obi, Jr", last_name: 'the "Boss"', username: "line\nbreak", is_active: 0, permission_group_name: "Tills" }),
    ]);
    expect(csv.split("\n")[0]).toBe("Name,Username,Email,Role,Status,Created");
    expect(csv).toBe(
      [
        "Name,Username,Email,Role,Status,Created",
        "\t=SUM(A1),ada,\t+234@x,sales staff,Active,2026-03-04",
        '"Obi, Jr the ""Boss""","line\nbreak",,Tills,Inactive,2026-03-04',
      ].join("\n"),
    );
  });

  it.each([
    [{ permission_group_name: "Tills" }, "Tills"],
    [{ role: "store_owner" }, "store owner"],
    [{ role: null }, "Staff"],
  ])("shows the role of %o as %s", (fields, label) => {
    expect(staffRoleLabel(row(fields))).toBe(label);
  });
});
