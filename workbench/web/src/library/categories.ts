/**
 * Categories: user-named groups of canvases with one of six tints. The list, its one
 * normaliser for stored data, the list changes the store applies, and the sidebar's grouping.
 * Names need not be unique; matching by name compares trimmed, lower-cased names.
 */
import { readStoredText, writeStoredText } from './browserStorage';

export type CategoryTint = 'blush' | 'sand' | 'sage' | 'sky' | 'lilac' | 'rose';

export interface Category {
  id: string;
  name: string;
  tint: CategoryTint;
}

/** The sidebar's group of canvases without a valid category; never stored. */
export interface UncategorizedGroupCategory {
  id: typeof UNCATEGORIZED_ID;
  name: 'Uncategorized';
  tint: null;
}

export interface TintStyle {
  key: CategoryTint;
  /** Utility classes: swatch dot background, chip background, chip text colour. */
  dot: string;
  chip: string;
  text: string;
}

// Written out in full so the utility-class scanner of the style build finds every class.
export const CATEGORY_TINTS: readonly TintStyle[] = Object.freeze([
  { key: 'blush', dot: 'bg-[#ffd7d2]', chip: 'bg-[#fff0ee]', text: 'text-[#8c1713]' },
  { key: 'sand', dot: 'bg-[#f2e3c9]', chip: 'bg-[#faf3e6]', text: 'text-[#7a5a1e]' },
  { key: 'sage', dot: 'bg-[#cdeee4]', chip: 'bg-[#eafaf6]', text: 'text-[#00513f]' },
  { key: 'sky', dot: 'bg-[#d6e6f5]', chip: 'bg-[#eef4fb]', text: 'text-[#1e466d]' },
  { key: 'lilac', dot: 'bg-[#e1dcea]', chip: 'bg-[#f2f1f4]', text: 'text-[#47464b]' },
  { key: 'rose', dot: 'bg-[#ffe0ec]', chip: 'bg-[#fff0f5]', text: 'text-[#8a1c47]' },
].map((row) => Object.freeze(row as TintStyle)));

export const DEFAULT_CATEGORIES: readonly Category[] = Object.freeze([
  { id: 'cat-finance', name: 'Finance', tint: 'sage' },
  { id: 'cat-marketing', name: 'Marketing', tint: 'rose' },
  { id: 'cat-dashboards', name: 'Dashboards', tint: 'sky' },
  { id: 'cat-calculators', name: 'Calculators', tint: 'sand' },
  { id: 'cat-productivity', name: 'Productivity', tint: 'lilac' },
  { id: 'cat-fun', name: 'Fun', tint: 'blush' },
].map((category) => Object.freeze(category as Category)));

export const UNCATEGORIZED_ID = '__uncategorized__';
export const UNCATEGORIZED_CATEGORY: UncategorizedGroupCategory = Object.freeze({
  id: UNCATEGORIZED_ID,
  name: 'Uncategorized',
  tint: null,
});

/** The list under its versioned key: a JSON array of {id, name, tint}. */
export const CATEGORIES_KEY = 'tovik_categories_v1';

const NEW_CATEGORY_NAME = 'New category';

/** The row of a tint key; any other value gives the first row. */
export function tintStyle(key: unknown): TintStyle {
  return CATEGORY_TINTS.find((row) => row.key === key) ?? CATEGORY_TINTS[0];
}

function nameKey(name: unknown): string {
  return typeof name === 'string' ? name.trim().toLowerCase() : '';
}

export function createCategory(name: string, tint: string = 'blush'): Category {
  const random = Math.random().toString(36).slice(2, 6);
  const trimmed = typeof name === 'string' ? name.trim() : '';
  return {
    id: `cat-${Date.now().toString(36)}-${random}`,
    name: trimmed || NEW_CATEGORY_NAME,
    tint: tintStyle(tint).key,
  };
}

/** The first category whose trimmed, lower-cased name matches; null for an empty name. */
export function findCategoryByName(list: readonly Category[], name: string): Category | null {
  const key = nameKey(name);
  if (key === '') return null;
  return list.find((category) => nameKey(category.name) === key) ?? null;
}

export interface CarriedCategory {
  name: string;
  tint?: string | null;
}

export interface MergedCategories {
  categories: Category[];
  /** Trimmed, lower-cased name to id; a name shared in the list maps to the last of them. */
  idByName: Map<string, string>;
}

/** Appends a category for every carried name not yet known; a carried category never brings its id. */
export function mergeCategoriesByName(list: readonly Category[], carried: readonly (CarriedCategory | null | undefined)[]): MergedCategories {
  const categories = [...list];
  const idByName = new Map<string, string>();
  for (const category of categories) {
    const key = nameKey(category.name);
    if (key !== '') idByName.set(key, category.id);
  }
  for (const entry of carried) {
    if (!entry) continue;
    const key = nameKey(entry.name);
    if (key === '' || idByName.has(key)) continue;
    const added = createCategory(entry.name, entry.tint ?? undefined);
    categories.push(added);
    idByName.set(key, added.id);
  }
  return { categories, idByName };
}

/** The trimmed name replaces the old one; an empty name changes nothing. */
export function renameCategoryInList(list: readonly Category[], id: string, name: string): Category[] {
  const trimmed = typeof name === 'string' ? name.trim() : '';
  if (trimmed === '') return [...list];
  return list.map((category) => (category.id === id ? { ...category, name: trimmed } : category));
}

export function recolorCategoryInList(list: readonly Category[], id: string, tint: string): Category[] {
  return list.map((category) => (category.id === id ? { ...category, tint: tintStyle(tint).key } : category));
}

export function deleteCategoryFromList(list: readonly Category[], id: string): Category[] {
  return list.filter((category) => category.id !== id);
}

/**
 * Canvases of a deleted category lose their category; their `updatedAt` stays, since the canvas
 * itself did not change. Canvases of other categories are returned as they were.
 */
export function uncategorizeCanvases<T extends { categoryId: string | null }>(canvases: readonly T[], categoryId: string): T[] {
  return canvases.map((canvas) => (canvas.categoryId === categoryId ? { ...canvas, categoryId: null } : canvas));
}

export interface CanvasGroup<T> {
  category: Category | UncategorizedGroupCategory;
  canvases: T[];
}

/** One group per category in list order, then the uncategorised group; empty groups dropped. */
export function groupCanvasesByCategory<T extends { categoryId: string | null }>(
  canvases: readonly T[],
  categories: readonly Category[],
): CanvasGroup<T>[] {
  const byId = new Map<string, T[]>(categories.map((category) => [category.id, []]));
  const uncategorized: T[] = [];
  for (const canvas of canvases) {
    const group = canvas.categoryId ? byId.get(canvas.categoryId) : undefined;
    (group ?? uncategorized).push(canvas);
  }
  const groups: CanvasGroup<T>[] = [];
  const placed = new Set<string>();
  for (const category of categories) {
    // Two categories sharing one id: the canvases go to the first of them only.
    if (placed.has(category.id)) continue;
    placed.add(category.id);
    const members = byId.get(category.id)!;
    if (members.length > 0) groups.push({ category, canvases: members });
  }
  if (uncategorized.length > 0) groups.push({ category: UNCATEGORIZED_CATEGORY, canvases: uncategorized });
  return groups;
}

function defaultCategories(): Category[] {
  return DEFAULT_CATEGORIES.map((category) => ({ ...category }));
}

/** Reads the stored list; missing or unreadable data gives the defaults, an empty list stays empty. */
export function normalizeCategoryList(raw: string | null): Category[] {
  if (raw === null) return defaultCategories();
  let parsed: unknown;
  try {
    parsed = JSON.parse(raw);
  } catch {
    return defaultCategories();
  }
  if (!Array.isArray(parsed)) return defaultCategories();
  const categories: Category[] = [];
  for (const element of parsed) {
    if (typeof element !== 'object' || element === null || Array.isArray(element)) continue;
    const { id, name, tint } = element as Record<string, unknown>;
    if (typeof id !== 'string' || typeof name !== 'string') continue;
    categories.push({ id, name, tint: tintStyle(tint).key });
  }
  return categories;
}

export function loadCategories(): Category[] {
  return normalizeCategoryList(readStoredText(CATEGORIES_KEY));
}

/** Writes the list; a failure is ignored. */
export function saveCategories(list: readonly Category[]): void {
  writeStoredText(CATEGORIES_KEY, JSON.stringify(list.map(({ id, name, tint }) => ({ id, name, tint }))));
}
