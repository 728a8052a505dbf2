/**
 * The state of the workbench's one installer build, without React: status, log lines, result,
 * error and hint, with start, cancel and reset. `useInstallerBuild` subscribes a view to it.
 */
import { ANALYTICS_EVENTS, trackEvent } from '../analytics';
import { buildErrorHint, BUILD_CANCELLED } from './buildHints';
import { BuildStatus, isRunningStatus, statusForPhase } from './buildStatus';
import type { PackagedCanvas } from './manifest';
import {
  abortBuild as abortNativeStep,
  BuildCancelledError,
  errorText,
  runBuild as runInstallerBuild,
  type BuildResult,
  type ProgressEntry,
  type RunBuildOptions,
} from './runBuild';

export const MAX_LOG_LINES = 500;

export interface BuildLogLine {
  phase: string;
  stream: string;
  line: string;
}

export interface InstallerBuildState {
  status: BuildStatus;
  logLines: readonly BuildLogLine[];
  artifactPath: string | null;
  error: string | null;
  errorHint: string | null;
  isBuilding: boolean;
}

export interface InstallerBuildOptions {
  runBuild?: (canvas: PackagedCanvas, options: RunBuildOptions) => Promise<BuildResult>;
  abortBuild?: () => Promise<boolean>;
  /** Milliseconds clock for the build's duration. */
  now?: () => number;
}

export interface InstallerBuild {
  getState(): InstallerBuildState;
  subscribe(listener: () => void): () => void;
  startBuild(canvas: PackagedCanvas): Promise<void>;
  abortBuild(): Promise<void>;
  reset(): void;
}

const IDLE_STATE: InstallerBuildState = Object.freeze({
  status: BuildStatus.IDLE,
  logLines: Object.freeze([]) as readonly BuildLogLine[],
  artifactPath: null,
  error: null,
  errorHint: null,
  isBuilding: false,
});

/** Whole seconds, halves up. */
const roundedSeconds = (ms: number) => Math.floor(ms / 1000 + 0.5);

export function createInstallerBuild(options: InstallerBuildOptions = {}): InstallerBuild {
  const run = options.runBuild ?? runInstallerBuild;
  const abortStep = options.abortBuild ?? abortNativeStep;
  const now = options.now ?? Date.now;
  const listeners = new Set<() => void>();
  let state = IDLE_STATE;
  let running = false;
  let cancelled = false;
  // A cancel that found no step running is sent again when the next step shows itself.
  let abortPending = false;
  // Log lines not yet in `state`: a step's output can come as a flood of lines, and building the
  // kept lines anew for each would cost more than all else. They join it when it is read, when
  // it changes otherwise, or in a microtask after the first of them (then listeners hear once).
  let newLines: BuildLogLine[] = [];
  let publishQueued = false;
  // Lines joined `state` (a reader took them) that listeners have not heard of.
  let linesUnheard = false;

  function takeNewLines(): void {
    if (newLines.length === 0) return;
    const all = state.logLines.concat(newLines);
    newLines = [];
    state = { ...state, logLines: all.length > MAX_LOG_LINES ? all.slice(-MAX_LOG_LINES) : all };
    linesUnheard = true;
  }

  function notify(): void {
    linesUnheard = false;
    for (const listener of [...listeners]) listener();
  }

  function publishNewLines(): void {
    publishQueued = false;
    takeNewLines();
    if (linesUnheard) notify();
  }

  function update(patch: Partial<InstallerBuildState>): void {
    takeNewLines();
    const next = { ...state, ...patch };
    if ('error' in patch) next.errorHint = buildErrorHint(next.error).hint;
    next.isBuilding = isRunningStatus(next.status);
    state = next;
    notify();
  }

  function setStatus(status: BuildStatus): void {
    if (status === state.status) return;
    update({ status });
    if (isRunningStatus(status)) trackEvent(ANALYTICS_EVENTS.INSTALLER_BUILD_PHASE, { phase: status });
  }

  async function sendAbort(): Promise<void> {
    try {
      abortPending = !(await abortStep()) && running;
    } catch (error) {
      console.error('Failed to send abort signal:', error);
    }
  }

  function onProgress(entry: ProgressEntry): void {
    const status = statusForPhase(entry?.phase);
    if (status) setStatus(status);
    if (typeof entry?.line === 'string' && entry.line !== '') {
      newLines.push({ phase: String(entry.phase), stream: typeof entry.stream === 'string' ? entry.stream : 'info', line: entry.line });
      if (newLines.length >= 2 * MAX_LOG_LINES) newLines = newLines.slice(-MAX_LOG_LINES);
      if (!publishQueued) {
        publishQueued = true;
        queueMicrotask(publishNewLines);
      }
    }
    if (abortPending && status !== null && status !== BuildStatus.MOVING) {
      abortPending = false;
      void sendAbort();
    }
  }

  return {
    getState() {
      takeNewLines();
      return state;
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    async startBuild(canvas) {
      if (running) return;
      running = true;
      cancelled = false;
      abortPending = false;
      const startedAt = now();
      update({ logLines: [], artifactPath: null, error: null });
      setStatus(BuildStatus.PREPARING);
      try {
        const result = await run(canvas, { onProgress, isCancelled: () => cancelled });
        update({ artifactPath: result.artifactPath });
        setStatus(BuildStatus.SUCCESS);
        trackEvent(ANALYTICS_EVENTS.INSTALLER_BUILD_SUCCEEDED, { duration_seconds: roundedSeconds(now() - startedAt) });
      } catch (error) {
        const duration_seconds = roundedSeconds(now() - startedAt);
        if (error instanceof BuildCancelledError) {
          update({ error: BUILD_CANCELLED });
          trackEvent(ANALYTICS_EVENTS.INSTALLER_BUILD_CANCELLED, { duration_seconds });
        } else {
          const text = errorText(error);
          update({ error: text });
          trackEvent(ANALYTICS_EVENTS.INSTALLER_BUILD_FAILED, { duration_seconds, error_hint: buildErrorHint(text).id ?? 'unknown' });
        }
        setStatus(BuildStatus.ERROR);
      } finally {
        running = false;
        abortPending = false;
      }
    },
    async abortBuild() {
      if (!running) return;
      cancelled = true;
      await sendAbort();
    },
    reset() {
      if (running) return;
      cancelled = false;
      newLines = [];
      state = IDLE_STATE;
      notify();
    },
  };
}
