import type { CanvasRecord } from '../library/canvasRecord';
import type { Category } from '../library/categories';

type Searchable = Pick<CanvasRecord, 'name' | 'code' | 'categoryId'>;

/** The query of a search text: trimmed and lower-cased; empty matches everything. */
export function searchQuery(text: string): string {
  return text.trim().toLowerCase();
}

// Records are replaced, never changed in place, so each one's lower-cased text can be kept.
const lowered = new WeakMap<object, { name: string; code: string }>();

function haystack(canvas: Searchable): { name: string; code: string } {
  let text = lowered.get(canvas);
  if (!text) {
    text = {
      name: typeof canvas.name === 'string' ? canvas.name.toLowerCase() : '',
      code: typeof canvas.code === 'string' ? canvas.code.toLowerCase() : '',
    };
    lowered.set(canvas, text);
  }
  return text;
}

/**
 * The canvases whose name, code or category name contains the query, in library order.
 * An empty query gives the list itself.
 */
export function filterCanvases<T extends Searchable>(canvases: readonly T[], categories: readonly Category[], text: string): readonly T[] {
  const query = searchQuery(text);
  if (query === '') return canvases;
  const matchingCategories = new Set(categories.filter((c) => c.name.toLowerCase().includes(query)).map((c) => c.id));
  return canvases.filter((canvas) => {
    const text = haystack(canvas);
    return text.name.includes(query) || text.code.includes(query) || (canvas.categoryId !== null && matchingCategories.has(canvas.categoryId));
  });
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
  const shown =
    time && !Number.isNaN(time.getTime())
      ? time.toLocaleString(undefined, { month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit' })
      : 'unknown';
  return `${source} · ${shown}`;
}
