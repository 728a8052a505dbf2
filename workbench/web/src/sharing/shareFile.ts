/**
 * The share file as the sharing feature offers it: the canvas file's share variant (read and
 * written by the library's one canvas-file module) and the name the save dialog suggests.
 */
import { SHARE_FILE_EXTENSION } from '../library/canvasFile';

export {
  CANVAS_FILE_SCHEMA,
  LEGACY_SHARE_FILE_EXTENSION,
  SHARE_FILE_EXTENSION,
  SHARE_MESSAGES,
  isCanvasFileName,
  parseShareFile,
  portablePackaging,
  serializeShareFile,
  type CarriedCategory as SharedCategory,
  type SerializeShareOptions,
  type ShareableCanvas,
  type SharedCanvas,
} from '../library/canvasFile';

/** The save dialog's suggestion: the name without its last extension, then ".zoqapp". */
export function shareFileName(canvasName: string | null | undefined): string {
  const name = typeof canvasName === 'string' ? canvasName : '';
  const stem = name.replace(/\.[^.]*$/, '');
  return (stem === '' ? 'canvas' : stem) + SHARE_FILE_EXTENSION;
}
