// The `cn` helper of shadcn/ui projects (`@/lib/utils`): joins class names. Unlike the real one
// it does not merge conflicting utility classes.

function collect(value: unknown, out: string[]): void {
  if (!value) return;
  if (typeof value === 'string' || typeof value === 'number') {
    out.push(String(value));
  } else if (Array.isArray(value)) {
    for (const item of value) collect(item, out);
  } else if (typeof value === 'object') {
    const record = value as Record<string, unknown>;
    for (const key in record) {
      if (record[key]) out.push(key);
    }
  }
}

export function cnShim(...args: unknown[]): string {
  const out: string[] = [];
  for (const arg of args) collect(arg, out);
  return out.join(' ');
}

/** Both `import { cn }` and `import cn` resolve. */
export const SHADCN_UTILS: Readonly<{ __esModule: true; cn: typeof cnShim; default: typeof cnShim }> = Object.freeze({
  __esModule: true,
  cn: cnShim,
  default: cnShim,
});
