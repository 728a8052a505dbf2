/**
 * The project folder's list read as the page starts: its canvas files without their code, a
 * small answer the shell reads on a worker thread while the page loads its own code, so the
 * library list can be shown at once when browser storage holds none. The full read (megabytes
 * of code) waits until the list is painted. Nothing is parsed here.
 */
import { readProjectsFolderList, type ProjectsFolderList } from '../library/projectFolder';

export interface EarlyFolderRead {
  read: Promise<ProjectsFolderList | null>;
  /** The answer, once it has arrived: the page's first render can show it. */
  settled(): { list: ProjectsFolderList | null } | null;
}

let early: EarlyFolderRead | null = null;

/** Starts the read once per page. */
export function startEarlyFolderRead(): void {
  if (early) return;
  let answer: { list: ProjectsFolderList | null } | null = null;
  const read = readProjectsFolderList();
  void read.then((list) => {
    answer = { list };
  });
  early = { read, settled: () => answer };
}

/** The read started at page start, once; later callers (and pages that started none) get none. */
export function takeEarlyFolderRead(): EarlyFolderRead | undefined {
  const taken = early ?? undefined;
  early = null;
  return taken;
}
