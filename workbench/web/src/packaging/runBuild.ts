/**
 * One installer build: open the build log, follow the native runner's `build_progress` events,
 * stage the package and hand its steps to `package_canvas`.
 */
import { invoke, listen, type UnlistenFn } from '@quillo/common/pageApi/index';
import { openBuildLog, type BuildLogEntry } from './buildLog';
import { BUILD_CANCELLED } from './buildHints';
import type { PackagedCanvas } from './manifest';
import { stagePackage } from './stagePackage';

export interface ProgressEntry {
  phase: string;
  stream: string;
  line: string;
}

export interface RunBuildOptions {
  onProgress?: (entry: ProgressEntry) => void;
  /** True once the user asked to cancel; staging stops at its next checkpoint. */
  isCancelled?: () => boolean;
}

export interface BuildResult {
  artifactPath: string;
  buildDir: string;
}

/** A failure that came after the user's cancel (the cancel caused it, or the build stopped for it). */
export class BuildCancelledError extends Error {
  constructor(override readonly cause: unknown) {
    super(BUILD_CANCELLED);
    this.name = 'BuildCancelledError';
  }
}

/** The text of a failure: an Error's message, or the text the bridge rejected with. */
export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  return String(error);
}

function failureEntry(error: unknown): BuildLogEntry {
  const failure = error instanceof BuildCancelledError ? error.cause : error;
  const stack = failure instanceof Error && failure.stack ? '\n' + failure.stack : '';
  return { phase: 'error', stream: 'stderr', line: 'PACKAGING FAILED: ' + errorText(failure) + stack };
}

export async function runBuild(canvas: PackagedCanvas, options: RunBuildOptions = {}): Promise<BuildResult> {
  const isCancelled = options.isCancelled ?? (() => false);
  const log = await openBuildLog();
  if (log.logPath !== null) log.write({ phase: 'init', stream: 'info', line: 'Build log: ' + log.logPath });
  const report = (entry: ProgressEntry) => {
    log.write(entry);
    options.onProgress?.(entry);
  };
  let unlisten: UnlistenFn | null = null;
  try {
    try {
      // In place before package_canvas is called, so its first lines are not lost.
      unlisten = await listen<ProgressEntry>('build_progress', (event) => report(event.payload));
      report({ phase: 'preparing', stream: 'info', line: 'Staging prebuilt runtime...' });
      const staged = await stagePackage(canvas, {
        checkpoint: () => {
          if (isCancelled()) throw new Error(BUILD_CANCELLED);
        },
      });
      report({ phase: 'preparing', stream: 'info', line: 'Package dir: ' + staged.outRoot });
      if (isCancelled()) throw new Error(BUILD_CANCELLED);
      const artifactPath = await invoke<string>('package_canvas', {
        steps: staged.steps,
        installerPath: staged.installerPath,
      });
      // A cancel that found no step running still stops the build.
      if (isCancelled()) throw new Error(BUILD_CANCELLED);
      report({ phase: 'success', stream: 'info', line: artifactPath });
      return { artifactPath, buildDir: staged.outRoot };
    } catch (error) {
      const failure = isCancelled() ? new BuildCancelledError(error) : error;
      log.write(failureEntry(failure));
      throw failure;
    }
  } finally {
    unlisten?.();
    await log.flush();
  }
}

/** Ends the running step's process tree; false when no step was running. */
export function abortBuild(): Promise<boolean> {
  return invoke<boolean>('abort_build');
}
