/** The quick-launch slots of the page: read at start, written after every change, pruned against the library. */
import { useCallback, useEffect, useState } from 'react';
import { pinSlot, pruneSlots, readStoredSlots, unpinSlot, writeStoredSlots, type Slots } from './slots';

export interface QuickLaunch {
  slots: Slots;
  pin(slot: number, id: string | null | undefined): void;
  unpin(slot: number): void;
  /** Selects the slot's canvas when it is in the library. */
  launch(slot: number): void;
}

export interface QuickLaunchLibrary {
  canvases: readonly { id: string }[];
  /** Pruning waits for this: before the project folder is merged, the list lacks its canvases. */
  libraryMerged: boolean;
  selectCanvas(id: string): void;
}

export function useQuickLaunch({ canvases, libraryMerged, selectCanvas }: QuickLaunchLibrary): QuickLaunch {
  const [slots, setSlotsState] = useState<Slots>(readStoredSlots);
  const setSlots = useCallback((update: (slots: Slots) => Slots) => {
    setSlotsState((current) => {
      const next = update(current);
      if (next !== current) writeStoredSlots(next);
      return next;
    });
  }, []);

  useEffect(() => {
    if (!libraryMerged) return;
    setSlots((current) => pruneSlots(current, canvases.map((c) => c.id)));
  }, [canvases, libraryMerged, setSlots]);

  const launch = useCallback(
    (slot: number) => {
      const id = slots[slot];
      if (id && canvases.some((c) => c.id === id)) selectCanvas(id);
    },
    [slots, canvases, selectCanvas],
  );

  return {
    slots,
    pin: useCallback((slot, id) => setSlots((current) => pinSlot(current, slot, id)), [setSlots]),
    unpin: useCallback((slot) => setSlots((current) => unpinSlot(current, slot)), [setSlots]),
    launch,
  };
}
