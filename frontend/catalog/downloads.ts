/** Hands a file to the user through the browser's download (the desktop host saves it into Downloads). */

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
