import type { CanvasRecord } from '../library/canvasRecord';
import { groupCanvasesByCategory, type CanvasGroup, type Category } from '../library/categories';

export type ListRow =
  | { kind: 'mode'; key: string }
  | { kind: 'group'; key: string; group: CanvasGroup<CanvasRecord>; open: boolean }
  | { kind: 'card'; key: string; canvas: CanvasRecord }
  | { kind: 'newCategory'; key: string };

/** Fixed row heights in pixels, so a long list can be windowed without measuring. */
export const ROW_HEIGHTS = {
  mode: 32,
  group: 36,
  colourRow: 28,
  card: 76,
  newCategory: 48,
} as const;

type CardRow = Extract<ListRow, { kind: 'card' }>;

// One card row per record, kept while the record lives: a keystroke over a large library would
// otherwise make a new row for every matching canvas.
const cardRows = new WeakMap<CanvasRecord, CardRow>();

function cardRow(canvas: CanvasRecord): CardRow {
  let row = cardRows.get(canvas);
  if (!row) {
    row = { kind: 'card', key: canvas.id, canvas };
    cardRows.set(canvas, row);
  }
  return row;
}

// The last rows made of each list of canvases: clearing a search shows the whole library's
// rows again without building them again (the list itself keeps its identity meanwhile).
const rowsOfList = new WeakMap<readonly CanvasRecord[], { categories: readonly Category[]; flat: boolean; collapsedGroups: ReadonlySet<string>; rows: ListRow[] }>();

/** The rows the list shows, top to bottom: the mode button, then the cards flat or grouped. */
export function listRows(
  matching: readonly CanvasRecord[],
  categories: readonly Category[],
  flat: boolean,
  collapsedGroups: ReadonlySet<string>,
): ListRow[] {
  const made = rowsOfList.get(matching);
  if (made && made.categories === categories && made.flat === flat && made.collapsedGroups === collapsedGroups) return made.rows;
  const rows = buildRows(matching, categories, flat, collapsedGroups);
  rowsOfList.set(matching, { categories, flat, collapsedGroups, rows });
  return rows;
}

function buildRows(matching: readonly CanvasRecord[], categories: readonly Category[], flat: boolean, collapsedGroups: ReadonlySet<string>): ListRow[] {
  const rows: ListRow[] = [{ kind: 'mode', key: 'mode' }];
  if (flat) {
    for (const canvas of matching) rows.push(cardRow(canvas));
    return rows;
  }
  for (const group of groupCanvasesByCategory(matching, categories)) {
    const open = !collapsedGroups.has(group.category.id);
    rows.push({ kind: 'group', key: `group:${group.category.id}`, group, open });
    if (open) for (const canvas of group.canvases) rows.push(cardRow(canvas));
  }
  rows.push({ kind: 'newCategory', key: 'new-category' });
  return rows;
}

export function rowHeight(row: ListRow, colourRowId: string | null): number {
  switch (row.kind) {
    case 'mode':
      return ROW_HEIGHTS.mode;
    case 'group':
      return ROW_HEIGHTS.group + (colourRowId === row.group.category.id ? ROW_HEIGHTS.colourRow : 0);
    case 'card':
      return ROW_HEIGHTS.card;
    case 'newCategory':
      return ROW_HEIGHTS.newCategory;
  }
}

const offsetsOfRows = new WeakMap<readonly ListRow[], { colourRowId: string | null; offsets: number[] }>();

/** Start offsets of every row plus the total height as the last entry. */
export function rowOffsets(rows: readonly ListRow[], colourRowId: string | null): number[] {
  const made = offsetsOfRows.get(rows);
  if (made && made.colourRowId === colourRowId) return made.offsets;
  const offsets = buildOffsets(rows, colourRowId);
  offsetsOfRows.set(rows, { colourRowId, offsets });
  return offsets;
}

function buildOffsets(rows: readonly ListRow[], colourRowId: string | null): number[] {
  const offsets = new Array<number>(rows.length + 1);
  let y = 0;
  for (let i = 0; i < rows.length; i++) {
    offsets[i] = y;
    y += rowHeight(rows[i], colourRowId);
  }
  offsets[rows.length] = y;
  return offsets;
}

/** The index range [first, last) of rows that meet the window, widened by `overscan` rows. */
export function visibleRange(offsets: readonly number[], top: number, height: number, overscan = 3): [number, number] {
  const count = offsets.length - 1;
  let lo = 0;
  let hi = count;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (offsets[mid + 1] <= top) lo = mid + 1;
    else hi = mid;
  }
  let last = lo;
  while (last < count && offsets[last] < top + height) last++;
  return [Math.max(0, lo - overscan), Math.min(count, last + overscan)];
}
