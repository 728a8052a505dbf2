// Images the user adds to a report: raster types only, at most 5 MB each, at most ten in all.
import { isRasterImageType, MAX_SCREENSHOTS } from '../adapters/screenshots';

export const MAX_UPLOAD_BYTES = 5 * 1024 * 1024;

export const NOT_AN_IMAGE = 'Only image files are allowed (PNG, JPG, GIF, WebP).';
export const TOO_LARGE = 'File too large. Maximum size is 5MB.';
export const READ_FAILED = 'Failed to read the selected file. Please try again.';
export const TOO_MANY = `At most ${MAX_SCREENSHOTS} screenshots can be added.`;

export function fileProblem(file: Pick<File, 'type' | 'size'>, count: number): string | null {
  if (!isRasterImageType(file.type.toLowerCase())) return NOT_AN_IMAGE;
  if (file.size > MAX_UPLOAD_BYTES) return TOO_LARGE;
  if (count >= MAX_SCREENSHOTS) return TOO_MANY;
  return null;
}

export function readAsDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => (typeof reader.result === 'string' ? resolve(reader.result) : reject(new Error('unreadable')));
    reader.onerror = () => reject(reader.error ?? new Error('unreadable'));
    reader.readAsDataURL(file);
  });
}
