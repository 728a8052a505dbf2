/**
 * The page shell's packaging state and handlers for the panel and the finalize wizard: the
 * active canvas's validation, the elapsed time of a running build, the copied flag, the data
 * status of the last backup, and the wizard's open flag.
 */
import { useCallback, useEffect, useMemo, useState } from 'react';
import { trackEvent } from '../analytics/analytics';
import { ANALYTICS_EVENTS } from '../analytics/events';
import { useTimedValue } from '../app/useTimedValue';
import { backupItemCount, canvasDataFileName, exportCanvasData, importCanvasData } from '../dataBackup';
import type { CanvasRecord } from '../library/canvasRecord';
import { pickPngIcon, readBrowserFile, revealInFolder, saveTextFile } from '../platform/platform';
import { clipboard } from '@quillo/common/pageApi/index';
import { validatePackaging, type PackagingSettings, type ValidationResult } from './packagingSettings';
import { exportedStatus } from './packagingView';
import type { UseInstallerBuild } from './useInstallerBuild';

export const COPIED_MS = 2000;
const NO_CANVAS_VALIDATION: ValidationResult = Object.freeze({ valid: true, errors: [] }) as ValidationResult;

export interface PackagingPanelState {
  validation: ValidationResult;
  elapsedSeconds: number;
  copied: boolean;
  dataStatus: string | null;
  wizardOpen: boolean;
  setWizardOpen(open: boolean): void;
  /** The panel's button and the wizard's Create: the started event, then the build. */
  startBuild(): void;
  chooseIcon(): void;
  clearIcon(): void;
  revealArtifact(): void;
  copyArtifact(): void;
  exportData(): void;
  importData(file: File | null | undefined): void;
  changePackaging(changes: Partial<PackagingSettings>): void;
}

interface PackagingStore {
  updatePackaging(id: string, changes: Partial<PackagingSettings>): void;
}

/** Whole seconds since `startedAt`, refreshed every second while `running`. */
function useElapsedSeconds(running: boolean): number {
  const [elapsed, setElapsed] = useState(0);
  useEffect(() => {
    setElapsed(0);
    if (!running) return;
    const start = Date.now();
    const timer = setInterval(() => setElapsed(Math.floor((Date.now() - start) / 1000)), 1000);
    return () => clearInterval(timer);
  }, [running]);
  return running ? elapsed : 0;
}

export function usePackagingPanel(active: CanvasRecord | null, store: PackagingStore, build: UseInstallerBuild): PackagingPanelState {
  const validation = useMemo(() => (active ? validatePackaging(active.packaging) : NO_CANVAS_VALIDATION), [active]);
  const elapsedSeconds = useElapsedSeconds(build.isBuilding);
  const [copied, setCopied] = useTimedValue(false, COPIED_MS);
  const [dataStatus, setDataStatus] = useState<string | null>(null);
  const [wizardOpen, setWizardOpen] = useState(false);
  const activeId = active?.id ?? null;

  // A finished result belongs to the canvas it was built from.
  const { reset } = build;
  useEffect(() => reset(), [activeId, reset]);

  const changePackaging = useCallback(
    (changes: Partial<PackagingSettings>) => {
      if (activeId !== null) store.updatePackaging(activeId, changes);
    },
    [activeId, store],
  );

  return {
    validation,
    elapsedSeconds,
    copied,
    dataStatus,
    wizardOpen,
    setWizardOpen,
    changePackaging,
    startBuild() {
      if (!active || !validation.valid) return;
      trackEvent(ANALYTICS_EVENTS.INSTALLER_BUILD_STARTED);
      build.startBuild(active);
    },
    chooseIcon() {
      if (!active) return;
      pickPngIcon().then(
        (path) => {
          if (path !== null) changePackaging({ iconPath: path });
        },
        (error) => console.error('Failed to pick icon:', error),
      );
    },
    clearIcon() {
      if (active) changePackaging({ iconPath: null });
    },
    revealArtifact() {
      if (!active || !build.artifactPath) return;
      revealInFolder(build.artifactPath).catch((error) => console.error('Failed to reveal artifact folder:', error));
    },
    copyArtifact() {
      if (!active || !build.artifactPath) return;
      clipboard.writeText(build.artifactPath).then(
        () => setCopied(true),
        (error) => console.error('Failed to copy artifact path:', error),
      );
    },
    exportData() {
      if (!active) return;
      void (async () => {
        try {
          const backup = await exportCanvasData(active.id);
          const saved = await saveTextFile(canvasDataFileName(active.name), JSON.stringify(backup, null, 2));
          if (saved !== null) setDataStatus(exportedStatus(backupItemCount(backup)));
        } catch (error) {
          console.error('Failed to export app data:', error);
          setDataStatus('Export failed.');
        }
      })();
    },
    importData(file) {
      if (!active || !file) return;
      void (async () => {
        // A large backup takes a moment to check and write; say so until it is done.
        setDataStatus('Importing…');
        try {
          const { code } = await readBrowserFile(file);
          await importCanvasData(active.id, JSON.parse(code));
          setDataStatus('Imported. Reopen this app to load the restored data.');
        } catch (error) {
          console.error('Failed to import app data:', error);
          setDataStatus('Import failed: not a valid data backup.');
        }
      })();
    },
  };
}
