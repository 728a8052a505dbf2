/** Quick-launch slots: ten numbered places, each holding a canvas id or nothing. */
import { readStoredText, writeStoredText } from '../library/browserStorage';

export const QUICK_LAUNCH_KEY = 'tovik_quicklaunch_v1';
export const SLOT_COUNT = 10;

export type Slots = readonly (string | null)[];

export const EMPTY_SLOTS: Slots = Object.freeze(Array<string | null>(SLOT_COUNT).fill(null));

/** Any value as ten slots: non-empty texts are kept, everything else is an empty slot. */
export function normalizeSlots(value: unknown): Slots {
  if (!Array.isArray(value)) return EMPTY_SLOTS;
  return Array.from({ length: SLOT_COUNT }, (_, i) => (typeof value[i] === 'string' && value[i] !== '' ? (value[i] as string) : null));
}

/** "1" to "9" for the first nine slots, "0" for the tenth. */
export const slotLabel = (slot: number) => String((slot + 1) % 10);

/** The slot a digit key launches: "1" → 0, ..., "0" → 9; null for other keys. */
export function slotForDigit(key: string): number | null {
  if (!/^[0-9]$/.test(key)) return null;
  return key === '0' ? 9 : Number(key) - 1;
}

const inRange = (slot: number) => Number.isInteger(slot) && slot >= 0 && slot < SLOT_COUNT;

/** The id in `slot`, taken out of any other slot first; the slot's previous canvas is unpinned. */
export function pinSlot(slots: Slots, slot: number, id: string | null | undefined): Slots {
  if (!inRange(slot) || !id) return slots;
  return slots.map((held, i) => (i === slot ? id : held === id ? null : held));
}

export function unpinSlot(slots: Slots, slot: number): Slots {
  if (!inRange(slot)) return slots;
  return slots.map((held, i) => (i === slot ? null : held));
}

/** Slots whose canvas is gone become empty; the same array when nothing changed. */
export function pruneSlots(slots: Slots, ids: Iterable<string>): Slots {
  const known = new Set(ids);
  const next = slots.map((held) => (held !== null && !known.has(held) ? null : held));
  return next.some((held, i) => held !== slots[i]) ? next : slots;
}

export function readStoredSlots(): Slots {
  try {
    const text = readStoredText(QUICK_LAUNCH_KEY);
    return text === null ? EMPTY_SLOTS : normalizeSlots(JSON.parse(text));
  } catch {
    return EMPTY_SLOTS;
  }
}

export function writeStoredSlots(slots: Slots): void {
  writeStoredText(QUICK_LAUNCH_KEY, JSON.stringify(normalizeSlots(slots)));
}
