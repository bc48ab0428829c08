/**
 * The label printout as page nodes: each product's label is built once (its name and price as
 * text nodes, its barcode drawn as SVG) and then repeated as copies, laid out on roll pages or A4
 * sheets. Nothing a product holds is ever parsed as markup.
 */
import JsBarcode from "jsbarcode";
import { layOutPages, type LabelLayout } from "./label-layouts";

const SVG_NS = "http://www.w3.org/2000/svg";

export interface LabelContent {
  name: string;
  code: string;
  price: string;
}

export interface BarcodeDrawing {
  height: number;
  fontSize: number;
}

export const PRINT_BARCODE: BarcodeDrawing = { height: 26, fontSize: 8 };
export const PREVIEW_BARCODE: BarcodeDrawing = { height: 40, fontSize: 11 };

export function drawBarcode(svg: SVGSVGElement, code: string, drawing: BarcodeDrawing): void {
  JsBarcode(svg, code, { format: "CODE128", width: 1, height: drawing.height, fontSize: drawing.fontSize, margin: 0, displayValue: true, background: "transparent" });
}

function textBlock(doc: Document, className: string, text: string): HTMLElement {
  const element = doc.createElement("div");
  element.className = className;
  element.textContent = text;
  return element;
}

export function buildLabelElement(doc: Document, content: LabelContent): HTMLElement {
  const label = doc.createElement("div");
  label.className = "klv-label";
  label.append(textBlock(doc, "klv-label-name", content.name));
  const svg = doc.createElementNS(SVG_NS, "svg") as SVGSVGElement;
  drawBarcode(svg, content.code, PRINT_BARCODE);
  label.append(svg, textBlock(doc, "klv-label-price", content.price));
  return label;
}

/** Each label once, then `copies` of it in list order, cut to `limit`. */
export function repeatLabels(doc: Document, contents: readonly LabelContent[], copies: number, limit: number): HTMLElement[] {
  const labels: HTMLElement[] = [];
  for (const content of contents) {
    const label = buildLabelElement(doc, content);
    for (let copy = 0; copy < copies && labels.length < limit; copy++) labels.push(copy === 0 ? label : (label.cloneNode(true) as HTMLElement));
    if (labels.length >= limit) break;
  }
  return labels;
}

/** The printable root: labels one after another on a roll, or A4 sheets of cells with empty ones first. */
export function buildLabelSheet(doc: Document, labels: readonly HTMLElement[], layout: LabelLayout, start: number): HTMLElement {
  const root = doc.createElement("div");
  root.className = "klv-labels";
  if (layout.key === "roll") {
    root.append(...labels);
    return root;
  }
  for (const page of layOutPages(labels, layout, start)) {
    const sheet = doc.createElement("div");
    sheet.className = "klv-sheet";
    for (const cell of page) {
      if (cell) sheet.append(cell);
      else {
        const empty = doc.createElement("div");
        empty.className = "klv-label klv-label-empty";
        sheet.append(empty);
      }
    }
    root.append(sheet);
  }
  return root;
}
