// Leaving the client-side router: a new document rebuilds the frame and every service in it.

export function navigateWithFullReload(url: string): void {
  window.location.assign(url);
}

export function reloadDocument(): void {
  window.location.reload();
}
