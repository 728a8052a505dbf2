/**
 * How the workbench page reaches the desktop: reading canvas files, the open and save dialogs
 * with their type filters, the system shell. Everything goes through the page-API client and
 * nothing is caught here: a cancelled dialog gives null, any other failure reaches the caller.
 */
import { dialog, fs, shell, type DialogFilter } from '@quillo/common/pageApi/index';

export interface FileText {
  name: string;
  code: string;
}

export const OPEN_CANVAS_FILTERS: readonly DialogFilter[] = [
  { name: 'ZOQ Apps files', extensions: ['jsx', 'js', 'tsx', 'ts', 'txt', 'html', 'htm', 'zoqapp', 'quillodesk'] },
  { name: 'ZOQ Apps share', extensions: ['zoqapp', 'quillodesk'] },
  { name: 'HTML pages', extensions: ['html', 'htm'] },
  { name: 'React components', extensions: ['jsx', 'js', 'tsx', 'ts', 'txt'] },
];

export const PNG_ICON_FILTER: DialogFilter = { name: 'PNG icon', extensions: ['png'] };

const SAVE_FILTERS: readonly DialogFilter[] = [
  { name: 'React Components', extensions: ['jsx', 'js', 'tsx', 'ts', 'txt'] },
  { name: 'HTML pages', extensions: ['html', 'htm'] },
  { name: 'ZOQ Apps share', extensions: ['zoqapp', 'quillodesk'] },
];

/** The last segment of a path split at "/" and "\". */
export function baseName(path: string): string {
  const parts = String(path).split(/[/\\]/);
  return parts[parts.length - 1];
}

/** The save dialog's filter for a suggested name, or null for "all files". */
export function saveDialogFilter(suggestedName: string): DialogFilter | null {
  const dot = suggestedName.lastIndexOf('.');
  if (dot < 0) return null;
  const extension = suggestedName.slice(dot + 1).toLowerCase();
  return SAVE_FILTERS.find((filter) => filter.extensions.includes(extension)) ?? null;
}

/**
 * The proposed name, made usable as a file name: a "/" would make the dialog propose a folder,
 * and a NUL cannot be part of a path.
 */
export function saveDialogSuggestion(suggestedName: string): string {
  return String(suggestedName).replace(/[/\u0000]/g, '_');
}

function singlePath(answer: string | string[] | null): string | null {
  if (typeof answer === 'string') return answer;
  if (Array.isArray(answer) && typeof answer[0] === 'string') return answer[0];
  return null;
}

export async function readCanvasFile(path: string): Promise<FileText> {
  const code = await fs.readTextFile(path);
  return { name: baseName(path), code };
}

export async function showOpenCanvasDialog(): Promise<string | null> {
  const answer = await dialog.open({ multiple: false, directory: false, filters: [...OPEN_CANVAS_FILTERS] });
  return singlePath(answer);
}

export async function pickPngIcon(): Promise<string | null> {
  const answer = await dialog.open({ multiple: false, directory: false, filters: [PNG_ICON_FILTER] });
  return typeof answer === 'string' ? answer : null;
}

export async function showSaveDialog(suggestedName: string): Promise<string | null> {
  const filter = saveDialogFilter(suggestedName);
  const answer = await dialog.save({ defaultPath: saveDialogSuggestion(suggestedName), filters: filter ? [filter] : [] });
  return typeof answer === 'string' && answer !== '' ? answer : null;
}

/** Writes the text where the user chose and returns that file's name; null when cancelled. */
export async function saveTextFile(suggestedName: string, text: string): Promise<string | null> {
  const path = await showSaveDialog(suggestedName);
  if (path === null) return null;
  await fs.writeTextFile(path, text);
  return baseName(path);
}

export async function openExternal(address: string): Promise<void> {
  await shell.open(address);
}

/** The folder holding `path`: the path without its last segment, split at "\" when it holds one. */
export function containingFolder(path: string): string {
  const separator = path.includes('\\') ? '\\' : '/';
  const parts = path.split(separator);
  parts.pop();
  return parts.join(separator);
}

/**
 * Opens the folder holding `path` with the system shell. Only an existing folder is handed
 * over: the shell would open a file (or run it) just as readily.
 */
export async function revealInFolder(path: string | null | undefined): Promise<void> {
  if (!path) return;
  const folder = containingFolder(path);
  if (folder !== '') {
    // Listing succeeds for a folder only; a file of that name is never handed to the shell.
    await fs.readDir(folder).catch(() => {
      throw new Error(`${folder} is not an existing folder`);
    });
  }
  await shell.open(folder);
}

export function readBrowserFile(file: File): Promise<FileText> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve({ name: file.name, code: typeof reader.result === 'string' ? reader.result : '' });
    reader.onerror = () => reject(reader.error ?? new Error(`Failed to read ${file.name}`));
    reader.readAsText(file);
  });
}
