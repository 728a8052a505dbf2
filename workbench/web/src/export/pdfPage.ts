/**
 * The one page of an exported PDF: the capture's size in CSS pixels of 0.75 pt, landscape when
 * at least as wide as tall. A PDF page may not exceed 14,400 pt on either side (jsPDF would cut
 * it there), so a larger capture is scaled down proportionally and nothing is cut off.
 */
export const PDF_MAX_SIDE_PT = 14_400;
export const PT_PER_PX = 0.75;

export interface PdfPage {
  orientation: 'landscape' | 'portrait';
  /** Page and image size in px (jsPDF's "px" unit with CSS scaling). */
  width: number;
  height: number;
}

export function pdfPageFor(imageWidth: number, imageHeight: number): PdfPage {
  const w = imageWidth > 0 ? imageWidth : 1;
  const h = imageHeight > 0 ? imageHeight : 1;
  const scale = Math.min(1, PDF_MAX_SIDE_PT / (Math.max(w, h) * PT_PER_PX));
  return { orientation: w >= h ? 'landscape' : 'portrait', width: w * scale, height: h * scale };
}
