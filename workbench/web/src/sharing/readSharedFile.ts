/**
 * A share file the user chose with "Open a shared file", read for the import dialog. Its bytes
 * are decoded as strict UTF-8 and its size is bounded, so a damaged or foreign file is refused
 * with the parser's text instead of reaching the library garbled.
 */
import { parseShareFile, SHARE_MESSAGES, type SharedCanvas } from './shareFile';

/** Far above any canvas; a larger file is not a share file. */
export const MAX_SHARE_FILE_BYTES = 10 * 1024 * 1024;

export type SharedFileResult = { ok: true; shared: SharedCanvas } | { ok: false; message: string };

function readBytes(file: File): Promise<ArrayBuffer> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => (reader.result instanceof ArrayBuffer ? resolve(reader.result) : reject(new Error('no bytes')));
    reader.onerror = () => reject(reader.error ?? new Error('read failed'));
    reader.readAsArrayBuffer(file);
  });
}

export async function readSharedFile(file: File): Promise<SharedFileResult> {
  if (file.size > MAX_SHARE_FILE_BYTES) return { ok: false, message: SHARE_MESSAGES.notShareFile };
  let bytes: ArrayBuffer;
  try {
    bytes = await readBytes(file);
  } catch {
    return { ok: false, message: `Failed to read ${file.name}.` };
  }
  let text: string;
  try {
    text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return { ok: false, message: SHARE_MESSAGES.notShareFile };
  }
  try {
    return { ok: true, shared: parseShareFile(text) };
  } catch (error) {
    return { ok: false, message: error instanceof Error ? error.message : String(error) };
  }
}
