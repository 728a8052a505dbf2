import { useCallback, useEffect, useMemo } from 'react';
import { initAnalytics, trackEvent } from '../analytics/analytics';
import { EditorDialog } from '../editor/EditorDialog';
import { useEditor } from '../editor/useEditor';
import { useFileDrop } from '../editor/useFileDrop';
import { CanvasRenderer } from '../renderer/CanvasRenderer';
import { GuestPreview } from '../sharing/GuestPreview';
import { ImportWelcome } from '../sharing/ImportWelcome';
import { ShareDialog } from '../sharing/ShareDialog';
import { readSharedFile } from '../sharing/readSharedFile';
import { useSharing } from '../sharing/useSharing';
import { Sidebar } from '../sidebar/Sidebar';
import { useSidebar } from '../sidebar/useSidebar';
import { useCanvasStore } from '../store/useCanvasStore';
import { FinalizeWizard } from '../packaging/FinalizeWizard';
import { PackagingPanel } from '../packaging/PackagingPanel';
import { iconName } from '../packaging/packagingView';
import { usePackagingPanel } from '../packaging/usePackagingPanel';
import { useInstallerBuild } from '../packaging/useInstallerBuild';
import { QuickLaunchStrip } from '../quickLaunch/QuickLaunchStrip';
import { useQuickLaunch } from '../quickLaunch/useQuickLaunch';
import { isDesktopShell } from '@quillo/common/pageApi/index';
import { HelpMenu } from '../diagnostics/HelpMenu';
import { LoadLogDialog } from '../loadLog';
import { Onboarding } from '../settings/Onboarding';
import { SaveSuccessToast } from '../settings/SaveSuccessToast';
import { SettingsDialog } from '../settings/SettingsDialog';
import { TelemetryNotice } from '../settings/TelemetryNotice';
import { usePageNotices } from '../settings/usePageNotices';
import { useLibraryPainted } from '../startup/startOrder';
import { ensureImports } from '../utils/ensureImports';
import { EmptyState } from './EmptyState';
import { ExportNoticeLine } from './ExportNoticeLine';
import { renderMetaFor } from '../renderer/renderMeta';
import { useStoppedCanvas } from '../renderer/useStoppedCanvas';
import type { PageActionContext, PageActionHandlers } from './pageActions';
import { TopBar } from './TopBar';
import { usePageShortcuts } from './usePageShortcuts';
import { TIMINGS, useTimedValue } from './useTimedValue';

export const RENDER_CONTAINER_ID = 'tovik-render-container';

export interface WorkspaceShellProps {
  /** Address of the canvas frame page; tests point it at a local server. */
  frameSrc?: string;
}

/** The workbench page: sidebar, top bar and the renderer area, with all workspace UI state. */
export function WorkspaceShell({ frameSrc }: WorkspaceShellProps = {}) {
  const store = useCanvasStore({ ensureImports });
  const { activeFile, isEditing } = store;
  const sidebar = useSidebar(activeFile?.id ?? null);
  const notices = usePageNotices();
  const libraryPainted = useLibraryPainted();
  const editor = useEditor(store, { onOpened: notices.closeToast, onSaved: notices.openToast });
  const [errorLine, setErrorLine, clearErrorLine] = useTimedValue('', TIMINGS.errorLineMs);
  const drop = useFileDrop(store, setErrorLine, clearErrorLine);
  const { setTab } = sidebar;
  const sharing = useSharing({ store, showPackageTab: useCallback(() => setTab('package'), [setTab]) });
  const { setPending } = sharing;

  const build = useInstallerBuild();
  const packaging = usePackagingPanel(activeFile, store, build);
  const quickLaunch = useQuickLaunch(store);

  const launch = (slot: number) => () => quickLaunch.launch(slot);
  const actionContext: PageActionContext = {
    editing: isEditing,
    hasActive: activeFile !== null,
    canExport: sharing.canExport,
    building: build.isBuilding,
    quickLaunch: quickLaunch.slots,
  };
  const actionHandlers: PageActionHandlers = {
    load: () => void store.handleLoadClick(),
    new: editor.openNew,
    edit: () => activeFile && editor.openEdit(activeFile.id),
    paste: () => void editor.openPaste(),
    share: sharing.openShare,
    print: sharing.print,
    exportPng: sharing.exportPng,
    exportPdf: sharing.exportPdf,
    settings: notices.openSettings,
    open: () => void store.handleLoadClick(),
    // The key sends no started event; invalid settings swallow it.
    build: () => activeFile && packaging.validation.valid && build.startBuild(activeFile),
    cancelBuild: build.abortBuild,
    launch1: launch(0),
    launch2: launch(1),
    launch3: launch(2),
    launch4: launch(3),
    launch5: launch(4),
    launch6: launch(5),
    launch7: launch(6),
    launch8: launch(7),
    launch9: launch(8),
    launch0: launch(9),
  };
  usePageShortcuts(actionContext, actionHandlers);

  useEffect(() => {
    let unmounted = false;
    void initAnalytics()
      .catch(() => null)
      .then(() => {
        if (!unmounted) trackEvent('app_launched', { context: 'desktop' });
      });
    const onMessage = (event: MessageEvent) => {
      const data: unknown = event.data;
      if (data !== null && typeof data === 'object' && (data as { type?: unknown }).type === 'error') trackEvent('canvas_render_failed');
    };
    window.addEventListener('message', onMessage);
    return () => {
      unmounted = true;
      window.removeEventListener('message', onMessage);
    };
  }, []);

  const activeId = activeFile?.id ?? null;
  useEffect(() => {
    if (activeId !== null && !isEditing) trackEvent('canvas_rendered');
  }, [activeId, isEditing]);

  const openSharedFile = useCallback(
    async (file: File) => {
      const read = await readSharedFile(file);
      // The import dialog greets it: import, or preview as a guest first.
      if (read.ok) setPending(read.shared);
      else setErrorLine(read.message);
    },
    [setErrorLine, setPending],
  );

  const { setWizardOpen } = packaging;
  const closeWizard = useCallback(() => setWizardOpen(false), [setWizardOpen]);

  const meta = useMemo(() => (activeFile ? renderMetaFor(activeFile) : null), [activeFile]);
  const stopped = useStoppedCanvas({ canvases: store.canvases, activeId: activeFile?.id ?? null, selectCanvas: store.selectCanvas });
  const activeCategory = useMemo(
    () => (activeFile?.categoryId ? (store.categories.find((category) => category.id === activeFile.categoryId) ?? null) : null),
    [activeFile, store.categories],
  );

  const dropHint = drop.dragging && (
    <div className="pointer-events-none absolute inset-3 flex items-center justify-center rounded-xl border-2 border-dashed border-primary bg-surface/80">
      <span className="font-semibold text-primary">Drop to render</span>
    </div>
  );
  const guestShown = Boolean(sharing.guest && sharing.guestMeta);
  const showCanvas = activeFile !== null && !isEditing && !guestShown;

  let area;
  if (isEditing) area = <EditorDialog store={store} editor={editor} />;
  else if (guestShown && sharing.guest && sharing.guestMeta)
    area = (
      <>
        <GuestPreview guest={sharing.guest} meta={sharing.guestMeta} onImport={sharing.importGuest} onClose={sharing.closeGuest} frameSrc={frameSrc} />
        {dropHint}
      </>
    );
  else if (activeFile)
    area = dropHint;
  else area = <EmptyState dragging={drop.dragging} errorLine={errorLine} onSharedFile={(file) => void openSharedFile(file)} />;

  return (
    <div className="flex h-screen flex-row overflow-hidden bg-surface font-sans text-ink antialiased">
      <Sidebar
        store={store}
        sidebar={sidebar}
        onEdit={editor.openEdit}
        isBuilding={build.isBuilding}
        packagePanel={activeFile ? <PackagingPanel canvas={activeFile} panel={packaging} build={build} /> : null}
      />
      <div className="flex min-w-0 flex-1 flex-col">
        <TopBar context={actionContext} handlers={actionHandlers} helpMenu={<HelpMenu onViewRenderLog={notices.openRenderLog} />} />
        <QuickLaunchStrip quickLaunch={quickLaunch} canvases={store.canvases} active={activeFile} />
        <div id={RENDER_CONTAINER_ID} className="relative min-h-0 flex-1 overflow-hidden" {...drop.handlers}>
          {/* Always mounted: while nothing is shown it keeps a warm frame page for the next canvas. */}
          <CanvasRenderer
            code={showCanvas ? activeFile.code : null}
            meta={showCanvas ? meta : null}
            frameSrc={frameSrc}
            // Until the page knows which canvas a hang stopped, it runs none.
            hidden={!showCanvas || stopped.holding}
            // The spare frame's warm-up competes with the start for the main thread: it waits
            // until the library list is painted, and with no canvas to show yet (the list read
            // from the folder), until the folder is merged in.
            warm={libraryPainted && (activeFile !== null || store.libraryMerged)}
            stopped={showCanvas && stopped.stopped?.id === activeFile.id ? { message: stopped.stopped.message, onRunAgain: stopped.runAgain } : null}
          />
          {area}
          <ExportNoticeLine notice={sharing.notice} />
        </div>
      </div>
      <FinalizeWizard
        open={packaging.wizardOpen}
        canvas={activeFile}
        validation={packaging.validation}
        desktop={isDesktopShell()}
        building={build.isBuilding}
        iconBasename={iconName(activeFile?.packaging?.iconPath)}
        onAppNameChange={(appName) => packaging.changePackaging({ appName })}
        onChooseIcon={packaging.chooseIcon}
        onCreate={() => {
          packaging.startBuild();
          packaging.setWizardOpen(false);
        }}
        onClose={closeWizard}
      />
      <ShareDialog
        open={sharing.shareOpen}
        canvas={activeFile}
        category={activeCategory}
        onClose={sharing.closeShare}
        onSaveFile={sharing.saveShareFile}
        onExportPng={() => {
          sharing.exportPng();
          sharing.closeShare();
        }}
        onExportPdf={() => {
          sharing.exportPdf();
          sharing.closeShare();
        }}
        onPackageStandalone={sharing.packageStandalone}
      />
      <ImportWelcome pending={sharing.pending} onImport={sharing.importPending} onPreview={sharing.previewPending} onClose={() => setPending(null)} />
      <SettingsDialog open={notices.settingsOpen} onClose={notices.closeSettings} />
      <LoadLogDialog open={notices.renderLogOpen} onClose={notices.closeRenderLog} />
      {notices.toastOpen && (
        <SaveSuccessToast
          canvasName={activeFile?.name ?? null}
          onClose={notices.closeToast}
          onShare={sharing.openShare}
          onLibrary={() => sidebar.collapsed && sidebar.setCollapsed(false)}
        />
      )}
      {notices.onboarding ? <Onboarding onDone={notices.finishOnboarding} /> : <TelemetryNotice />}
    </div>
  );
}
