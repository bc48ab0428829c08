/**
 * Printing part of the page through the system print dialog without the rest of the screen: a copy
 * of the element goes into an invisible frame that carries the page's style sheets, and the frame
 * is printed. The copy is made of nodes, never of markup text, so nothing in it is parsed again.
 */

const STYLESHEET_WAIT_MS = 3000;
const FRAME_REMOVAL_DELAY_MS = 500;

export const PRINT_FRAME_DOCUMENT_ERROR = "Could not access print iframe document.";
export const PRINT_FRAME_WINDOW_ERROR = "Could not access print iframe window.";

function createPrintFrame(): HTMLIFrameElement {
  const frame = document.createElement("iframe");
  frame.setAttribute("aria-hidden", "true");
  frame.tabIndex = -1;
  frame.title = "Print";
  Object.assign(frame.style, { position: "fixed", right: "0", bottom: "0", width: "0", height: "0", border: "0" });
  document.body.appendChild(frame);
  return frame;
}

/** Resolves once the link has loaded or failed, or after the wait at most. */
function stylesheetSettled(link: HTMLLinkElement, signal: Promise<void>): Promise<void> {
  if (link.sheet) return Promise.resolve();
  return Promise.race([
    new Promise<void>((resolve) => {
      link.addEventListener("load", () => resolve(), { once: true });
      link.addEventListener("error", () => resolve(), { once: true });
    }),
    signal,
  ]);
}

/**
 * Prints a copy of `node` with the page's styles and `extraStyle` (page size rules, say). Resolves
 * once the print dialog was opened; fails when the frame cannot be reached.
 */
export async function printNode(node: Element, extraStyle = ""): Promise<void> {
  const frame = createPrintFrame();
  const doc = frame.contentDocument ?? frame.contentWindow?.document ?? null;
  if (!doc) {
    frame.remove();
    throw new Error(PRINT_FRAME_DOCUMENT_ERROR);
  }
  try {
    doc.open();
    doc.write("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body></body></html>");
    doc.close();
    const links: HTMLLinkElement[] = [];
    for (const source of Array.from(document.querySelectorAll('link[rel~="stylesheet"], style'))) {
      const copy = doc.importNode(source, true);
      if (copy instanceof HTMLLinkElement || copy.nodeName === "LINK") links.push(copy as HTMLLinkElement);
      doc.head.appendChild(copy);
    }
    if (extraStyle) {
      const style = doc.createElement("style");
      style.textContent = extraStyle;
      doc.head.appendChild(style);
    }
    doc.body.appendChild(doc.importNode(node, true));

    const win = frame.contentWindow;
    if (!win) throw new Error(PRINT_FRAME_WINDOW_ERROR);
    const timeout = new Promise<void>((resolve) => setTimeout(resolve, STYLESHEET_WAIT_MS));
    await Promise.all(links.map((link) => stylesheetSettled(link, timeout)));
    win.focus();
    win.print();
  } finally {
    setTimeout(() => frame.remove(), FRAME_REMOVAL_DELAY_MS);
  }
}
