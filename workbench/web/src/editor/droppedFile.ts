/** Dropped files the renderer area opens as canvases, matched on the lower-cased name in this order. */
export const DROP_EXTENSIONS = ['.jsx', '.tsx', '.js', '.ts', '.txt'] as const;

export function isDroppableFileName(name: string): boolean {
  const lower = name.toLowerCase();
  return DROP_EXTENSIONS.some((extension) => lower.endsWith(extension));
}

export function unsupportedDropMessage(name: string): string {
  return `Couldn't open "${name}". Try pasting the code instead.`;
}
