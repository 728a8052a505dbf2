import { useEffect, useState } from 'react';
import { getLoadLog, subscribeLoadLog } from './loadLog';
import type { RenderLogEntry } from './normalise';

/** The load log while `active`: read afresh on activation, then kept current. */
export function useLoadLog(active: boolean): RenderLogEntry[] {
  const [entries, setEntries] = useState<RenderLogEntry[]>(() => (active ? getLoadLog() : []));
  useEffect(() => {
    if (!active) return undefined;
    setEntries(getLoadLog());
    return subscribeLoadLog(setEntries);
  }, [active]);
  return entries;
}
