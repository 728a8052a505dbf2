/**
 * The project folder's list read as the page starts: its canvas files without their code, a
 * small answer the shell reads on a worker thread while the page loads its own code, so the
 * library list can be shown at once when browser storage holds none. The full read (megabytes
 * of code) waits until the list is painted. Nothing is parsed here.
 */
import { storedCanvasListEmpty } from '../library/canvasStorage';
import { readProjectsFolderList, type ProjectsFolderList } from '../library/projectFolder';
import { cardTimeFormat } from '../sidebar/cardTime';
import { settledWithin } from '../utils/settledWithin';
import { takeStartedListRead } from './listReadScript';

export interface EarlyFolderRead {
  read: Promise<ProjectsFolderList | null>;
  /** The answer, once it has arrived: the page's first render can show it. */
  settled(): { list: ProjectsFolderList | null } | null;
}

let early: EarlyFolderRead | null = null;

/**
 * Starts the read once per page, when browser storage holds no list to show instead; takes the
 * calls the page's head script started, when it did.
 */
export function startEarlyFolderRead(): void {
  const started = takeStartedListRead();
  if (early || !storedCanvasListEmpty()) return;
  let answer: { list: ProjectsFolderList | null } | null = null;
  const read = readProjectsFolderList(undefined, started);
  void read.then((list) => {
    answer = { list };
    // The cards' time format, made while the page's own code may still be on its way: made by
    // the first card instead, it would be the first render's.
    if (list && list.records.length > 0) cardTimeFormat();
  });
  early = { read, settled: () => answer };
}

/**
 * Resolves once the read has answered, or after `waitMs` when it has not; at once when no read
 * was started. The page's first render waits for it, so a list that is about to arrive is
 * painted in the first frame instead of after an empty one.
 */
export function earlyFolderReadSettled(waitMs: number): Promise<void> {
  if (!early || early.settled()) return Promise.resolve();
  return settledWithin(early.read, waitMs);
}

/** The read started at page start, once; later callers (and pages that started none) get none. */
export function takeEarlyFolderRead(): EarlyFolderRead | undefined {
  const taken = early ?? undefined;
  early = null;
  return taken;
}
