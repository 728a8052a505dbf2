/**
 * `build-log.txt` in the workbench's cache folder: every entry of the latest build, one
 * `[time] (phase/stream) text` line each. The whole file is rewritten after each entry, one
 * rewrite after another, so the file is always a complete picture of the build so far.
 */
import { fs } from '@quillo/common/pageApi/index';
import { packagingCacheDir } from './stagePackage';

export const BUILD_LOG_NAME = 'build-log.txt';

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
  const phase = entry?.phase ?? '';
  const stream = entry?.stream ?? 'info';
  const text = typeof entry?.line === 'string' ? entry.line : JSON.stringify(entry);
  return `[${time.toISOString()}] (${String(phase)}/${String(stream)}) ${text}`;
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
  const lines: string[] = [];
  let queue: Promise<void> = Promise.resolve();
  const rewrite = () => {
    if (logPath === null) return;
    const target = logPath;
    queue = queue.then(() => fs.writeTextFile(target, lines.map((line) => line + '\n').join('')).then(
      () => undefined,
      () => undefined,
    ));
  };
  return {
    logPath,
    write(entry) {
      lines.push(formatBuildLogLine(entry));
      rewrite();
    },
    flush() {
      rewrite();
      return queue;
    },
  };
}
