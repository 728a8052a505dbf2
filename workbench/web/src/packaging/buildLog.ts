/**
 * `build-log.txt` in the workbench's cache folder: every entry of the latest build, one
 * `[time] (phase/stream) text` line each. After each entry the file is brought up to date, one
 * write after another, so it is always a complete picture of the build so far. A step can print
 * hundreds of thousands of lines: entries that come while a write is out go together in the
 * next ones, which append them a bounded text at a time; the first write of a build, and
 * the one after a failed write, start the file anew.
 */
import { fs } from '@quillo/common/pageApi/index';
import { packagingCacheDir } from './stagePackage';

export const BUILD_LOG_NAME = 'build-log.txt';
// What one write takes at most, in lines and (past its first line) characters: a write is one
// bridge message, and the page runs nothing else while it builds and posts it.
export const MAX_LINES_PER_WRITE = 2000;
export const MAX_CHARS_PER_WRITE = 64 * 1024;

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
  // thousands of lines are kept as a few hundred texts, not as a string each.
  const chunks: string[] = [];
  // Lines after the last chunk start at `linesFrom` (taking them must not copy the rest: a
  // flood can leave a hundred thousand waiting).
  let lines: string[] = [];
  let linesFrom = 0;
  // How many chunks the file holds (null: it must be rewritten whole), and whether a write that
  // has not started yet is queued (it takes the lines there are when it starts).
  let written: number | null = null;
  let queued = false;
  let queue: Promise<void> = Promise.resolve();
  const nextChunk = (): string | null => {
    const at = written ?? 0;
    if (at < chunks.length) return chunks[at];
    if (linesFrom === lines.length) return null;
    const end = Math.min(lines.length, linesFrom + MAX_LINES_PER_WRITE);
    let text = '';
    do {
      text += lines[linesFrom++] + '\n';
    } while (linesFrom < end && text.length < MAX_CHARS_PER_WRITE);
    if (linesFrom === lines.length) {
      lines = [];
      linesFrom = 0;
    } else if (linesFrom > MAX_LINES_PER_WRITE && 2 * linesFrom > lines.length) {
      lines = lines.slice(linesFrom);
      linesFrom = 0;
    }
    chunks.push(text);
    return text;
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
    if (written < chunks.length || linesFrom < lines.length) bringUpToDate();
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
