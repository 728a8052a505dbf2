/** Text-area edits of the editor's Tab and Shift+Tab keys, as plain functions of the text. */

export interface TextEdit {
  value: string;
  selectionStart: number;
  selectionEnd: number;
}

/** Replaces the selection (empty or not) by one tab; the caret stands after it. */
export function insertTab(value: string, start: number, end: number): TextEdit {
  const caret = start + 1;
  return { value: value.slice(0, start) + '\t' + value.slice(end), selectionStart: caret, selectionEnd: caret };
}

/**
 * Outdents the one line holding the selection's start: a leading tab, else two leading spaces.
 * Null when that line starts with neither.
 */
export function outdentLine(value: string, start: number, end: number): TextEdit | null {
  const lineStart = value.lastIndexOf('\n', start - 1) + 1;
  const removed = value.startsWith('\t', lineStart) ? 1 : value.startsWith('  ', lineStart) ? 2 : 0;
  if (removed === 0) return null;
  return {
    value: value.slice(0, lineStart) + value.slice(lineStart + removed),
    selectionStart: Math.max(lineStart, start - removed),
    selectionEnd: Math.max(lineStart, end - removed),
  };
}
