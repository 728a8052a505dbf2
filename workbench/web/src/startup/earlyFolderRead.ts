/**
 * The project folder read as the page starts. The shell reads the files on a worker thread
 * while the page loads its own code and paints its first frame, so the start-up merge finds
 * them (nearly) ready instead of asking only after that paint. Nothing is parsed here: the
 * merge does that in its turn of the start order.
 */
import { readProjectsFolderFiles, type ProjectsFolderFiles } from '../library/projectFolder';

let early: Promise<ProjectsFolderFiles> | null = null;

/** Starts the read once per page. */
export function startEarlyFolderRead(): void {
  if (early) return;
  early = readProjectsFolderFiles();
  // A failure is the merge's to report, when it takes the read.
  early.catch(() => undefined);
}

/** The read started at page start, once; later callers (and pages that started none) get none. */
export function takeEarlyFolderRead(): Promise<ProjectsFolderFiles> | undefined {
  const read = early ?? undefined;
  early = null;
  return read;
}
