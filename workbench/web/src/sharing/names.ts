/**
 * The stem of a canvas name as the sharing and export features show it: the name without its
 * final "." and what follows, when no further "." follows ("Budget.final.jsx" → "Budget.final").
 */
export function canvasNameStem(name: string | null | undefined): string {
  return typeof name === 'string' ? name.replace(/\.[^.]*$/, '') : '';
}

/**
 * A file name for an export of the canvas: its stem ("canvas" when that is empty) and
 * `extension`. A path separator cannot be part of a file name, so it becomes "_".
 */
export function exportFileName(canvasName: string | null | undefined, extension: string): string {
  const stem = canvasNameStem(canvasName).replace(/[/\\]/g, '_');
  return (stem === '' ? 'canvas' : stem) + extension;
}
