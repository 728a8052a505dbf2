import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { listen } from '@quillo/common/pageApi/index';
import { trackEvent } from '../analytics/analytics';
import { TIMINGS, useTimedValue } from '../app/useTimedValue';
import {
  DOWNLOAD_FAILED_EVENT,
  DOWNLOAD_FINISHED_EVENT,
  ExportError,
  exportCanvasPdf,
  exportCanvasPng,
  printCanvas,
  readDownloadFailed,
  readDownloadFinished,
  EXPORT_MESSAGES,
} from '../export';
import type { CanvasRecord } from '../library/canvasRecord';
import { containingFolder, baseName, saveTextFile } from '../platform/platform';
import type { CanvasStore } from '../store/useCanvasStore';
import { guestRenderMeta } from './GuestPreview';
import type { SharedCanvas } from './shareFile';

export const SHARING_MESSAGES = {
  saveFailed: 'Failed to save share file:',
  exportFailed: 'Export failed:',
} as const;

export type ExportNotice = { kind: 'error' | 'done'; text: string } | null;

export interface SharingOptions {
  store: Pick<CanvasStore, 'importSharedCanvas' | 'activeFile' | 'isEditing'>;
  /** Switches the sidebar to its Package tab. */
  showPackageTab(): void;
}

export interface Sharing {
  shareOpen: boolean;
  openShare(): void;
  closeShare(): void;
  pending: SharedCanvas | null;
  setPending(shared: SharedCanvas | null): void;
  guest: SharedCanvas | null;
  guestMeta: ReturnType<typeof guestRenderMeta> | null;
  importPending(shared: SharedCanvas): void;
  previewPending(shared: SharedCanvas): void;
  importGuest(): void;
  closeGuest(): void;
  saveShareFile(fileName: string, text: string): void;
  packageStandalone(): void;
  /** True while the renderer area shows a canvas that the exports and print can capture. */
  canExport: boolean;
  exportPng(): void;
  exportPdf(): void;
  print(): void;
  notice: ExportNotice;
}

function userText(error: unknown): string {
  return error instanceof ExportError ? error.message : EXPORT_MESSAGES.captureFailed;
}

/** The share dialog, the import dialog, the guest preview and the exports, for the page shell. */
export function useSharing({ store, showPackageTab }: SharingOptions): Sharing {
  const [shareOpen, setShareOpen] = useState(false);
  const [pending, setPending] = useState<SharedCanvas | null>(null);
  const [guest, setGuest] = useState<SharedCanvas | null>(null);
  const [notice, setNotice] = useTimedValue<ExportNotice>(null, TIMINGS.errorLineMs);

  const { activeFile, isEditing, importSharedCanvas } = store;
  // The canvas the renderer area shows: the guest preview comes before the active canvas.
  const shown: Pick<CanvasRecord, 'name'> | null = isEditing ? null : (guest ?? activeFile);
  const shownRef = useRef(shown);
  shownRef.current = shown;

  const runExport = useCallback(
    (event: 'export_png' | 'export_pdf', run: (name: string) => Promise<string | null>) => {
      const canvas = shownRef.current;
      if (!canvas) return;
      trackEvent(event);
      run(canvas.name).catch((error: unknown) => {
        console.error(SHARING_MESSAGES.exportFailed, error instanceof ExportError ? (error.detail ?? error) : error);
        setNotice({ kind: 'error', text: userText(error) });
      });
    },
    [setNotice],
  );
  const exportPng = useCallback(() => runExport('export_png', (name) => exportCanvasPng(name)), [runExport]);
  const exportPdf = useCallback(() => runExport('export_pdf', (name) => exportCanvasPdf(name)), [runExport]);
  const print = useCallback(() => {
    if (shownRef.current) printCanvas();
  }, []);

  // The shell tells where a download went, or why it failed.
  useEffect(() => {
    const stops: Array<() => void> = [];
    let unmounted = false;
    const keep = (promise: Promise<() => void>) =>
      promise.then(
        (stop) => (unmounted ? stop() : stops.push(stop)),
        () => {
          // Outside the desktop shell there are no download events.
        },
      );
    keep(
      listen<unknown>(DOWNLOAD_FINISHED_EVENT, (event) => {
        const done = readDownloadFinished(event.payload);
        if (done) setNotice({ kind: 'done', text: EXPORT_MESSAGES.saved(baseName(done.path), containingFolder(done.path)) });
      }),
    );
    keep(
      listen<unknown>(DOWNLOAD_FAILED_EVENT, (event) => {
        const failed = readDownloadFailed(event.payload);
        if (failed) setNotice({ kind: 'error', text: EXPORT_MESSAGES.downloadFailed(failed.suggestedName, failed.error) });
      }),
    );
    return () => {
      unmounted = true;
      for (const stop of stops) stop();
    };
  }, [setNotice]);

  const guestMeta = useMemo(() => (guest ? guestRenderMeta(guest) : null), [guest]);

  return {
    shareOpen: shareOpen && activeFile !== null,
    // `share_opened` is the top bar's (the page-action table's), not the save toast's.
    openShare: useCallback(() => setShareOpen(true), []),
    closeShare: useCallback(() => setShareOpen(false), []),
    pending,
    setPending,
    guest,
    guestMeta,
    importPending: useCallback(
      (shared: SharedCanvas) => {
        setPending(null);
        importSharedCanvas(shared);
      },
      [importSharedCanvas],
    ),
    previewPending: useCallback((shared: SharedCanvas) => {
      setPending(null);
      setGuest(shared);
    }, []),
    importGuest: useCallback(() => {
      if (guest) importSharedCanvas(guest);
      setGuest(null);
    }, [guest, importSharedCanvas]),
    closeGuest: useCallback(() => setGuest(null), []),
    saveShareFile: useCallback((fileName: string, text: string) => {
      saveTextFile(fileName, text).catch((error: unknown) => console.error(SHARING_MESSAGES.saveFailed, error));
    }, []),
    packageStandalone: useCallback(() => {
      setShareOpen(false);
      showPackageTab();
    }, [showPackageTab]),
    canExport: shown !== null,
    exportPng,
    exportPdf,
    print,
    notice,
  };
}
