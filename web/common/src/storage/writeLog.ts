// The frame's record of local-storage writes that its host may not have received yet. A host's
// snapshot says up to which write it has seen (`seq`); the frame lays its later writes over it,
// so a canvas shown again at once still reads what it has just written.
import type { StorageItem, StorageWriteOp } from '../frame/protocol';

/** Latest unacknowledged writes of one storage key. */
export interface PendingWrites {
  /** Sequence number of the last `clear`, 0 when none is pending. */
  clearSeq: number;
  /** Last write per name: its number and the new text, null for a removal. */
  names: Map<string, { seq: number; value: string | null }>;
}

/** Pending writes by storage key. */
export type WriteLog = Map<string, PendingWrites>;

export function recordWrite(log: WriteLog, storageKey: string, seq: number, op: StorageWriteOp, name?: string, value?: string): void {
  let pending = log.get(storageKey);
  if (!pending) {
    pending = { clearSeq: 0, names: new Map() };
    log.set(storageKey, pending);
  }
  if (op === 'clear') {
    pending.clearSeq = seq;
    pending.names.clear();
  } else if (name !== undefined) {
    pending.names.delete(name); // keep storage order: a name written again moves to the end
    pending.names.set(name, { seq, value: op === 'set' ? (value ?? '') : null });
  }
}

/** The snapshot's items with the writes after `seenSeq` applied, in order. */
export function overlayWrites(items: readonly StorageItem[], pending: PendingWrites | undefined, seenSeq: number): StorageItem[] {
  if (!pending) return items.slice();
  const out = new Map<string, string>(pending.clearSeq > seenSeq ? [] : items);
  for (const [name, write] of pending.names) {
    if (write.seq <= seenSeq) continue;
    if (write.value === null) out.delete(name);
    else out.set(name, write.value);
  }
  return Array.from(out);
}

/** Drops what the host has seen (every write up to `seenSeq`). */
export function forgetSeenWrites(log: WriteLog, seenSeq: number): void {
  for (const [key, pending] of log) {
    if (pending.clearSeq <= seenSeq) pending.clearSeq = 0;
    for (const [name, write] of pending.names) if (write.seq <= seenSeq) pending.names.delete(name);
    if (pending.clearSeq === 0 && pending.names.size === 0) log.delete(key);
  }
}
