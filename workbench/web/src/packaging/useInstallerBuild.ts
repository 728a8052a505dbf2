/** The installer build for React views: one instance, held by the workspace page shell. */
import { useCallback, useState, useSyncExternalStore } from 'react';
import { createInstallerBuild, type InstallerBuildOptions, type InstallerBuildState } from './installerBuild';
import type { PackagedCanvas } from './manifest';

export interface UseInstallerBuild extends InstallerBuildState {
  startBuild(canvas: PackagedCanvas): void;
  abortBuild(): void;
  reset(): void;
}

export function useInstallerBuild(options: InstallerBuildOptions = {}): UseInstallerBuild {
  // Created once; later option changes do not replace a build under way.
  const [build] = useState(() => createInstallerBuild(options));
  const state = useSyncExternalStore(build.subscribe, build.getState);
  const startBuild = useCallback((canvas: PackagedCanvas) => void build.startBuild(canvas), [build]);
  const abortBuild = useCallback(() => void build.abortBuild(), [build]);
  const reset = useCallback(() => build.reset(), [build]);
  return { ...state, startBuild, abortBuild, reset };
}
