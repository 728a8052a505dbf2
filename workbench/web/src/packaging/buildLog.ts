/**
 * `build-log.txt` in the workbench's cache folder: every entry of the latest build, one
 * `[time] (phase/stream) text` line each. After each entry the file is brought up to date, one
 * write after another, so it is always a complete picture of the build so far. A step can print
 * hundreds of thousands of lines: entries that come while a write is out go together in the
 * next ones, which append them a few thousand lines at a time; the first write of a build, and
 * the one after a failed write, start the file anew.
 */
import { fs } from '@quillo/common/pageApi/index';
import { packagingCacheDir } from './stagePackage';

export const BUILD_LOG_NAME = 'build-log.txt';
// Lines one write takes at most: a write is one bridge message, and the page is blocked while it
// builds it.
export const MAX_LINES_PER_WRITE = 4000;

/** One entry: a `build_progress` payload or one of the build's own messages. */
export interface BuildLogEntry {
  phase?: unknown;
  stream?: unknown;
  line?: unknown;
}

export interface BuildLog {
  /** Null when the cache folder is not available: entries are collected but never written. */
  logPath: string | null;
  write(entry: BuildLogEntry): void;
  /** Resolves when every rewrite queued so far has run. */
  flush(): Promise<void>;
}

export function formatBuildLogLine(entry: BuildLogEntry, time: Date = new Date()): string {
  return formatLine(entry, time.toISOString());
}

function formatLine(entry: BuildLogEntry, isoTime: string): string {
  const phase = entry?.phase ?? '';
  const stream = entry?.stream ?? 'info';
  const text = typeof entry?.line === 'string' ? entry.line : JSON.stringify(entry);
  return `[${isoTime}] (${String(phase)}/${String(stream)}) ${text}`;
}

/** The current time as ISO text, made once per millisecond: a flood of lines shares it. */
function isoClock(): () => string {
  let at = Number.NaN;
  let text = '';
  return () => {
    const now = Date.now();
    if (now !== at) {
      at = now;
      text = new Date(now).toISOString();
    }
    return text;
  };
}

export async function openBuildLog(): Promise<BuildLog> {
  let logPath: string | null = null;
  try {
    const { cache } = await packagingCacheDir();
    await fs.mkdir(cache, { recursive: true });
    logPath = cache + BUILD_LOG_NAME;
  } catch {
    logPath = null;
  }
  const isoTime = isoClock();
  // The log so far: the text of each write made (one per write, so a rewrite can send them one
  // at a time again), then the lines that came after the last one. A build's hundreds of
  // thousands of lines are kept as a few dozen texts, not as a string each.
  const chunks: string[] = [];
  let lines: string[] = [];
  // How many chunks the file holds (null: it must be rewritten whole), and whether a write that
  // has not started yet is queued (it takes the lines there are when it starts).
  let written: number | null = null;
  let queued = false;
  let queue: Promise<void> = Promise.resolve();
  const nextChunk = (): string | null => {
    const at = written ?? 0;
    if (at < chunks.length) return chunks[at];
    if (lines.length === 0) return null;
    const taken = lines.length <= MAX_LINES_PER_WRITE ? lines : lines.slice(0, MAX_LINES_PER_WRITE);
    lines = taken === lines ? [] : lines.slice(MAX_LINES_PER_WRITE);
    chunks.push(taken.map((line) => line + '\n').join(''));
    return chunks[at];
  };
  const update = async (target: string) => {
    queued = false;
    const text = nextChunk();
    if (text === null) return;
    try {
      await fs.writeTextFile(target, text, written === null ? {} : { append: true });
      written = (written ?? 0) + 1;
    } catch {
      written = null;
      return;
    }
    if (written < chunks.length || lines.length > 0) bringUpToDate();
  };
  const bringUpToDate = () => {
    if (logPath === null || queued) return;
    queued = true;
    const target = logPath;
    queue = queue.then(() => update(target));
  };
  return {
    logPath,
    write(entry) {
      lines.push(formatLine(entry, isoTime()));
      bringUpToDate();
    },
    async flush() {
      bringUpToDate();
      // A write may queue the next one (the lines it could not take).
      for (let last: Promise<void> | null = null; last !== queue; ) {
        last = queue;
        await last;
      }
    },
  };
}
