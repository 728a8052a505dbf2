/** What the exports tell the user; failures go to the page's error line. */
export const EXPORT_MESSAGES = {
  timedOut: 'Export failed: the canvas did not answer in time.',
  navigated: 'Export failed: the canvas left its page during the export.',
  captureFailed: 'Export failed: the canvas could not be captured.',
  pdfFailed: 'Export failed: the PDF could not be created.',
  downloadFailed: (name: string, error: string) => `Could not save ${name}: ${error}`,
  saved: (fileName: string, folder: string) => `Saved ${fileName} to ${folder}`,
} as const;

/** A failure of an export whose `message` is meant for the user. */
export class ExportError extends Error {
  constructor(message: string, readonly detail?: unknown) {
    super(message);
    this.name = 'ExportError';
  }
}
