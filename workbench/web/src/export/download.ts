/**
 * Hands a file to the web view as a download of the page: a temporary object address behind a
 * link with the file name. Where it is stored is the shell's download handling, which reports
 * back with `download-finished` or `download-failed`.
 */
export const DOWNLOAD_FINISHED_EVENT = 'download-finished';
export const DOWNLOAD_FAILED_EVENT = 'download-failed';

// The web view reads the object after the click returns; the address is released later.
const RELEASE_AFTER_MS = 60_000;

export function downloadBlob(blob: Blob, fileName: string, doc: Document = document): void {
  const url = URL.createObjectURL(blob);
  const link = doc.createElement('a');
  link.href = url;
  link.download = fileName;
  link.rel = 'noopener';
  link.style.display = 'none';
  doc.body.appendChild(link);
  try {
    link.click();
  } finally {
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), RELEASE_AFTER_MS);
  }
}

export interface DownloadFinished {
  suggestedName: string;
  path: string;
}

export interface DownloadFailed {
  suggestedName: string;
  error: string;
}

export function readDownloadFinished(payload: unknown): DownloadFinished | null {
  if (typeof payload !== 'object' || payload === null) return null;
  const { suggestedName, path } = payload as Record<string, unknown>;
  return typeof suggestedName === 'string' && typeof path === 'string' ? { suggestedName, path } : null;
}

export function readDownloadFailed(payload: unknown): DownloadFailed | null {
  if (typeof payload !== 'object' || payload === null) return null;
  const { suggestedName, error } = payload as Record<string, unknown>;
  return typeof suggestedName === 'string' ? { suggestedName, error: typeof error === 'string' ? error : String(error ?? '') } : null;
}
