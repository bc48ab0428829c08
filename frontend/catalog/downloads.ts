/**
 * Handing a file to the user: as a download (the desktop host saves it into Downloads) or opened in
 * a new window or tab for printing.
 */

const PRINT_ADDRESS_LIFETIME_MS = 60_000;

/** Saves the body under the name; answers its size in bytes. */
export function downloadBlob(body: Blob, fileName: string): number {
  const address = URL.createObjectURL(body);
  const link = document.createElement("a");
  link.href = address;
  link.download = fileName;
  link.style.display = "none";
  document.body.appendChild(link);
  link.click();
  link.remove();
  URL.revokeObjectURL(address);
  return body.size;
}

/** Opens the body in a new window or tab; its temporary address lives long enough to load and print. */
export function openBlobForPrint(body: Blob): void {
  const address = URL.createObjectURL(body);
  window.open(address, "_blank");
  setTimeout(() => URL.revokeObjectURL(address), PRINT_ADDRESS_LIFETIME_MS);
}
