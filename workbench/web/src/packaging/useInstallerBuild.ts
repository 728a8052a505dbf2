/**
 * The installer build for React views: one instance, held by the workspace page shell. The shell
 * hears of status, result and error only; the log lines, which can change with every slice of a
 * step's output, are heard by the views that show them (`useBuildLogLines`), so a flood of output
 * re-renders the log and not the whole page.
 */
import { useCallback, useRef, useState, useSyncExternalStore } from 'react';
import {
  createInstallerBuild,
  type BuildLogLine,
  type InstallerBuild,
  type InstallerBuildOptions,
  type InstallerBuildState,
} from './installerBuild';
import type { PackagedCanvas } from './manifest';

export type InstallerBuildSummary = Omit<InstallerBuildState, 'logLines'>;

export interface UseInstallerBuild extends InstallerBuildSummary {
  /** The build itself, for `useBuildLogLines`. */
  installer: InstallerBuild;
  startBuild(canvas: PackagedCanvas): void;
  abortBuild(): void;
  reset(): void;
}

const sameSummary = (a: InstallerBuildSummary, b: InstallerBuildSummary) =>
  a.status === b.status &&
  a.artifactPath === b.artifactPath &&
  a.error === b.error &&
  a.errorHint === b.errorHint &&
  a.isBuilding === b.isBuilding;

export function useInstallerBuild(options: InstallerBuildOptions = {}): UseInstallerBuild {
  // Created once; later option changes do not replace a build under way.
  const [build] = useState(() => createInstallerBuild(options));
  const summary = useRef<InstallerBuildSummary | null>(null);
  // The last summary while only the log lines changed: the same value, so no render.
  const getSummary = useCallback(() => {
    const { logLines: _lines, ...next } = build.getState();
    if (summary.current === null || !sameSummary(summary.current, next)) summary.current = next;
    return summary.current;
  }, [build]);
  const state = useSyncExternalStore(build.subscribe, getSummary);
  const startBuild = useCallback((canvas: PackagedCanvas) => void build.startBuild(canvas), [build]);
  const abortBuild = useCallback(() => void build.abortBuild(), [build]);
  const reset = useCallback(() => build.reset(), [build]);
  return { ...state, installer: build, startBuild, abortBuild, reset };
}

/** The build's kept log lines, for the view that shows them. */
export function useBuildLogLines(build: InstallerBuild): readonly BuildLogLine[] {
  const getLines = useCallback(() => build.getState().logLines, [build]);
  return useSyncExternalStore(build.subscribe, getLines);
}
