export { exportCanvasPng, exportCanvasPdf, printCanvas, PNG_BACKGROUND, PDF_BACKGROUND } from './exportCanvas';
export type { ExportOptions, PdfExportOptions } from './exportCanvas';
export { captureCanvasFrame, CAPTURE_TIMEOUT_MS } from './frameCapture';
export { ExportError, EXPORT_MESSAGES } from './messages';
export { pdfPageFor, PDF_MAX_SIDE_PT, PT_PER_PX } from './pdfPage';
export { downloadBlob, DOWNLOAD_FAILED_EVENT, DOWNLOAD_FINISHED_EVENT, readDownloadFailed, readDownloadFinished } from './download';
