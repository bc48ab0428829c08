import ExcelJS from "exceljs";
import { describe, expect, it } from "vitest";
import { scanCsvRecords } from "./csv";
import { buildStockAuditRows } from "./count-sheet";
import { LEGACY_XLS_MESSAGE, buildBlobFromRows, parseWorkbookSheet, readWorkbookFile } from "./workbook";

const csvFile = (text: string, name = "products.csv") => new File([text], name, { type: "text/csv" });

async function readFirstSheet(file: File) {
  const handle = await readWorkbookFile(file);
  return parseWorkbookSheet(handle, handle.sheetNames[0]);
}

async function xlsxFile(build: (sheet: ExcelJS.Worksheet, book: ExcelJS.Workbook) => void, name = "products.xlsx") {
  const book = new ExcelJS.Workbook();
  build(book.addWorksheet("Products"), book);
  return new File([(await book.xlsx.writeBuffer()) as BlobPart], name);
}

describe("CSV scanner", () => {
  it.each([
    ["a quoted comma and doubled quote stay one cell", 'a,"b,""c"""\r\n', [["a", 'b,"c"']]],
    ["a file without a final line feed keeps its last record", "h\n1\n2", [["h"], ["1"], ["2"]]],
    ["carriage returns outside quotes are dropped, kept inside", 'x\r\n"l1\r\nl2",y\r\n', [["x"], ["l1\r\nl2", "y"]]],
    ["a trailing empty line is one empty record", "h\n1\n\n", [["h"], ["1"], [""]]],
    ["a quote that opens mid-field still quotes", 'a"b,c"d\n', [["ab,cd"]]],
  ])("%s", (_label, text, records) => {
    expect(scanCsvRecords(text)).toEqual(records);
  });

  it('reads "a,""b" as the one cell a,"b', () => {
    expect(scanCsvRecords('"a,""b"')).toEqual([['a,"b']]);
  });
});

describe("reading a CSV file", () => {
  it("keys rows by header, fills missing cells, skips empty records and takes off the formula guard", async () => {
    const sheet = await readFirstSheet(csvFile("Name,Qty,Note\r\n'=SUM(A1),3\r\n,,\r\n'plain,'-2,'@x\r\n"));
    expect(sheet.headers).toEqual(["Name", "Qty", "Note"]);
    expect(sheet.rows).toEqual([
      { Name: "=SUM(A1)", Qty: "3", Note: "" },
      { Name: "'plain", Qty: "-2", Note: "@x" },
    ]);
  });

  it("names the single sheet Sheet1; another name gives empty lists", async () => {
    const handle = await readWorkbookFile(csvFile("a\n1"));
    expect(handle.sheetNames).toEqual(["Sheet1"]);
    expect(parseWorkbookSheet(handle, "Other")).toEqual({ headers: [], rows: [] });
  });

  it.each(["stock.XLS", "stock.xls", "old.Xls"])("refuses %s with the legacy text", async (name) => {
    await expect(readWorkbookFile(csvFile("a,b", name))).rejects.toThrow(LEGACY_XLS_MESSAGE);
  });
});

describe("writing rows", () => {
  it("writes CSV with CR LF, no byte-order mark, quoting and the formula guard, and reads it back", async () => {
    const blob = await buildBlobFromRows(
      ["Name", "Qty"],
      [{ Name: "=SUM(A1)", Qty: -5 }, { Name: 'say "hi", now' }, { Name: "+1 tab\tend", Qty: 0 }],
      "csv",
    );
    expect(blob.type).toBe("text/csv;charset=utf-8;");
    const bytes = new Uint8Array(await blob.arrayBuffer());
    expect(Array.from(bytes.slice(0, 3))).not.toEqual([0xef, 0xbb, 0xbf]);
    const text = new TextDecoder().decode(bytes);
    expect(text).toBe("Name,Qty\r\n'=SUM(A1),-5\r\n\"say \"\"hi\"\", now\",\r\n'+1 tab\tend,0");
    const sheet = await readFirstSheet(new File([blob], "back.csv"));
    expect(sheet.rows.map((row) => row.Name)).toEqual(["=SUM(A1)", 'say "hi", now', "+1 tab\tend"]);
  });

  it("writes XLSX cells as text or numbers, never as formulas", async () => {
    const blob = await buildBlobFromRows(["Name", "Price"], [{ Name: "=SUM(A1)", Price: 1500 }, { Price: null }], "xlsx", "Products");
    const book = new ExcelJS.Workbook();
    await book.xlsx.load(await blob.arrayBuffer());
    const sheet = book.getWorksheet("Products")!;
    expect(sheet.getRow(2).getCell(1).type).toBe(ExcelJS.ValueType.String);
    expect(sheet.getRow(2).getCell(1).value).toBe("=SUM(A1)");
    expect(sheet.getRow(2).getCell(2).value).toBe(1500);
    expect(sheet.getRow(3).getCell(1).value).toBe("");
    expect(blob.type).toBe("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
  });
});

describe("reading an XLSX file", () => {
  it("converts rich text, cached formula results, hyperlinks, errors and dates", async () => {
    const when = new Date(Date.UTC(2026, 4, 1));
    const file = await xlsxFile((sheet) => {
      sheet.addRow(["Rich", "Formula", "Link", "Error", "Date", "Number"]);
      sheet.addRow([
        { richText: [{ text: "Amo", font: { bold: true } }, { text: "xil" }] },
        { formula: "B3*2", result: 24 },
        { text: "site", hyperlink: "https://example.test/" },
        { error: "#DIV/0!" },
        when,
        5012345678900,
      ]);
    });
    const sheet = await readFirstSheet(file);
    expect(sheet.rows).toEqual([{ Rich: "Amoxil", Formula: 24, Link: "site", Error: "", Date: when, Number: 5012345678900 }]);
  });

  it("ignores columns without a header and skips rows whose only values sit there", async () => {
    const file = await xlsxFile((sheet) => {
      sheet.getCell("A1").value = "Name";
      sheet.getCell("B1").value = "Qty";
      sheet.getCell("D1").value = "Price";
      sheet.getRow(2).values = ["Amoxil", 3, "stray", 40];
      sheet.getCell("C3").value = "only a stray";
      sheet.getRow(4).values = ["Panadol"];
    });
    const handle = await readWorkbookFile(file);
    expect(handle.sheetNames).toEqual(["Products"]);
    const sheet = parseWorkbookSheet(handle, "Products");
    expect(sheet.headers).toEqual(["Name", "Qty", "", "Price"]);
    expect(sheet.rows).toEqual([
      { Name: "Amoxil", Qty: 3, Price: 40 },
      { Name: "Panadol", Qty: "", Price: "" },
    ]);
  });
});

it("count sheet rows number the products and leave empty counts and notes", () => {
  const sheet = buildStockAuditRows([
    { name: "Amoxil", category: "Antibiotics", systemQty: 12, countedQty: 10 },
    { name: "Gauze", systemQty: 3 },
  ]);
  expect(sheet.headers).toEqual(["#", "Product", "Category", "System Qty", "Counted Qty", "Notes"]);
  expect(sheet.rows[1]).toEqual({ "#": 2, Product: "Gauze", Category: "", "System Qty": 3, "Counted Qty": "", Notes: "" });
  expect(sheet.columnFlex).toEqual([0.5, 3, 1.5, 1, 1, 2]);
});
