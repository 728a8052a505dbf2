import type { CanvasRecord } from '../library/canvasRecord';
import type { Category } from '../library/categories';
import { cardTimeFormat } from './cardTime';
import { characterPositions, compileQuery, textMatches } from './searchIndex';

type Searchable = Pick<CanvasRecord, 'name' | 'code' | 'categoryId'>;

/** The query of a search text: trimmed and lower-cased; empty matches everything. */
export function searchQuery(text: string): string {
  return text.trim().toLowerCase();
}

// The last search, so that typing on narrows the last result instead of the whole library.
let last: { canvases: readonly unknown[]; categories: readonly Category[]; query: string; result: readonly unknown[] } | null = null;

/**
 * The canvases whose name, code or category name contains the query, in library order.
 * An empty query gives the list itself, and so does one that every canvas matches; the same
 * query over the same library gives the same list again.
 */
export function filterCanvases<T extends Searchable>(canvases: readonly T[], categories: readonly Category[], text: string): readonly T[] {
  const query = searchQuery(text);
  if (query === '') return canvases;
  const same = last !== null && last.canvases === canvases && last.categories === categories;
  if (same && last!.query === query) return last!.result as readonly T[];
  // A query containing the last one matches a part of what that one matched.
  const within = same && query.includes(last!.query) ? (last!.result as readonly T[]) : canvases;
  const matchingCategories = new Set<string>();
  for (const category of categories) if (category.name.toLowerCase().includes(query)) matchingCategories.add(category.id);
  const compiled = compileQuery(query);
  const positions = characterPositions(within, compiled);
  const byCategory = matchingCategories.size > 0;
  const found: T[] = [];
  for (let i = 0; i < within.length; i++) {
    const canvas = within[i];
    const inCategory = byCategory && canvas.categoryId !== null && matchingCategories.has(canvas.categoryId);
    if (inCategory || (positions ? (positions[i >>> 5] & (1 << (i & 31))) !== 0 : textMatches(canvas, compiled))) found.push(canvas);
  }
  // Unchanged lists keep their identity, so nothing computed from them is done again.
  const result = found.length === within.length ? within : found;
  last = { canvases, categories, query, result };
  return result;
}

/** The counter: "matching/total" while the field holds any text, else the total. */
export function searchCounter(text: string, matching: number, total: number): { text: string; label: string } {
  return {
    text: text === '' ? String(total) : `${matching}/${total}`,
    label: `${matching} of ${total}`,
  };
}

/** The deleted canvas's neighbour: the next matching canvas in library order, else the previous one. */
export function deleteNeighbour<T extends { id: string }>(matching: readonly T[], id: string): T | null {
  const index = matching.findIndex((canvas) => canvas.id === id);
  if (index < 0) return null;
  return matching[index + 1] ?? matching[index - 1] ?? null;
}

/** The card's second line: source and the local update time ("unknown" without one). */
export function cardMetaLine(source: string, updatedAt: string | null | undefined): string {
  const time = updatedAt ? new Date(updatedAt) : null;
  const shown = time && !Number.isNaN(time.getTime()) ? cardTimeFormat().format(time) : 'unknown';
  return `${source} · ${shown}`;
}
