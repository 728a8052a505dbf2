/** The packaging panel: the active canvas's app settings, its data backup and its installer build. */
import cn from 'classnames';
import { useId, useRef, useState } from 'react';
import { convertFileSrc } from '@quillo/common/pageApi/index';
import logoUrl from '../assets/logo.svg';
import type { CanvasRecord } from '../library/canvasRecord';
import { FOCUS_RING } from '../ui/focusRing';
import { BuildStatus, buildStatusLabel, buildStatusTone, type StatusTone } from './buildStatus';
import { bundleIdHint, fieldText, formatElapsed, iconName, logLineSummary } from './packagingView';
import type { PackagingPanelState } from './usePackagingPanel';
import { useBuildLogLines, type UseInstallerBuild } from './useInstallerBuild';

export interface PackagingPanelProps {
  canvas: CanvasRecord;
  panel: PackagingPanelState;
  build: UseInstallerBuild;
}

const FIELD = cn('w-full rounded-md border border-edge bg-white px-2 py-1.5 text-sm text-ink', FOCUS_RING);
const BUTTON = cn('rounded-md border border-edge bg-white px-2.5 py-1 text-xs font-medium text-ink-soft hover:text-primary disabled:opacity-50', FOCUS_RING);
const LABEL = 'block text-xs font-semibold text-ink';
const HELP = 'mt-1 text-[11px] text-pencil';

export const TONE_TEXT: Record<StatusTone, string> = { success: 'text-teal', error: 'text-error', neutral: 'text-ink-soft' };
const TONE_BOX: Record<StatusTone, string> = {
  success: 'border-teal/40 bg-teal-wash text-teal-ink',
  error: 'border-error/40 bg-error-wash text-error-ink',
  neutral: 'border-edge bg-surface-low text-ink-soft',
};

/**
 * The chosen icon by its local-file URL; an icon the shell cannot serve shows as a failed image.
 * The web view keeps an image by its address for as long as the page lives, and the file may
 * have changed on disk since: `version` (ignored by the shell) makes the address a fresh one.
 */
export function iconPreviewSource(iconPath: unknown, version: number): string | null {
  if (typeof iconPath !== 'string' || iconPath === '') return null;
  try {
    return `${convertFileSrc(iconPath)}?v=${version}`;
  } catch {
    return iconPath;
  }
}

export function PackagingPanel({ canvas, panel, build }: PackagingPanelProps) {
  const id = useId();
  const importInput = useRef<HTMLInputElement>(null);
  const settings = canvas.packaging;
  const { validation } = panel;
  const hint = bundleIdHint(settings?.bundleId);
  const icon = iconName(settings?.iconPath);
  // A new version each time the panel is shown and each time an icon is chosen, even the same file.
  const [previewVersion, setPreviewVersion] = useState(Date.now);
  const preview = iconPreviewSource(settings?.iconPath, previewVersion);
  const label = buildStatusLabel(build.status, validation);
  const tone = buildStatusTone(build.status, validation);
  const logLines = useBuildLogLines(build.installer);
  const activity = logLines.length > 0 ? logLines[logLines.length - 1].line : null;
  const finished = build.status === BuildStatus.SUCCESS || build.status === BuildStatus.ERROR;

  return (
    <section data-testid="packaging-editor" aria-label="Packaging editor" className="space-y-4 px-3 py-3">
      <header data-testid="packaging-editor-summary" className="flex items-baseline justify-between gap-2">
        <h2 className="text-sm font-semibold text-ink">Package this canvas</h2>
        <span data-testid="packaging-editor-status" className={cn('text-xs font-medium', TONE_TEXT[tone])}>
          {label}
        </span>
      </header>
      <p className="text-xs text-ink-soft">Build as a standalone desktop app.</p>
      <button type="button" data-testid="open-finalize" className={cn(BUTTON, 'w-full py-1.5')} onClick={() => panel.setWizardOpen(true)}>
        Finalize as app…
      </button>

      <div>
        <label htmlFor={`${id}-name`} className={LABEL}>
          App name
        </label>
        <input
          id={`${id}-name`}
          data-testid="packaging-app-name"
          className={FIELD}
          maxLength={64}
          value={fieldText(settings?.appName)}
          onChange={(e) => panel.changePackaging({ appName: e.target.value })}
        />
        <p className={HELP}>Shown in Start menu and on the .exe.</p>
      </div>
      <div>
        <label htmlFor={`${id}-title`} className={LABEL}>
          Window title
        </label>
        <input
          id={`${id}-title`}
          data-testid="packaging-window-title"
          className={FIELD}
          maxLength={128}
          value={fieldText(settings?.windowTitle)}
          onChange={(e) => panel.changePackaging({ windowTitle: e.target.value })}
        />
        <p className={HELP}>Shown in the title bar at runtime.</p>
      </div>
      <div>
        <label htmlFor={`${id}-bundle`} className={LABEL}>
          Bundle ID
        </label>
        <input
          id={`${id}-bundle`}
          data-testid="packaging-bundle-id"
          className={cn(FIELD, 'font-mono', hint && 'border-error')}
          placeholder="com.example.app"
          value={fieldText(settings?.bundleId)}
          aria-invalid={hint ? true : undefined}
          aria-describedby={hint ? `${id}-bundle-error` : `${id}-bundle-hint`}
          onChange={(e) => panel.changePackaging({ bundleId: e.target.value })}
        />
        {hint ? (
          <p id={`${id}-bundle-error`} data-testid="packaging-bundle-id-error" className="mt-1 text-[11px] text-error">
            {hint}
          </p>
        ) : (
          <p id={`${id}-bundle-hint`} data-testid="packaging-bundle-id-hint" className={HELP}>
            Reverse-DNS, lowercase. The app's permanent identity — its saved data lives under this ID, so keep it stable across updates
            (changing it starts a fresh, empty store).
          </p>
        )}
      </div>

      <div>
        <span className={LABEL}>Icon</span>
        <div className="mt-1 flex items-center gap-2">
          <img
            data-testid="packaging-icon-preview"
            src={preview ?? logoUrl}
            data-default={preview ? undefined : 'true'}
            alt=""
            width={40}
            height={40}
            className="h-10 w-10 shrink-0 rounded-md border border-edge bg-white object-contain"
          />
          <button
            type="button"
            data-testid="packaging-icon-choose"
            className={cn(BUTTON, 'min-w-0 truncate')}
            onClick={() => {
              setPreviewVersion(Date.now());
              panel.chooseIcon();
            }}
          >
            {icon ?? 'Upload icon…'}
          </button>
          {icon && (
            <button type="button" data-testid="packaging-icon-clear" className={BUTTON} onClick={panel.clearIcon}>
              Clear
            </button>
          )}
        </div>
        {icon ? (
          <p data-testid="packaging-icon-path" className="mt-1 break-all font-mono text-[11px] text-pencil">
            {String(settings?.iconPath)}
          </p>
        ) : (
          <p data-testid="packaging-icon-default-hint" className={HELP}>
            Optional. The default ZOQ Apps icon is used if you skip this.
          </p>
        )}
      </div>

      <div data-testid="packaging-app-data">
        <span className={LABEL}>App data</span>
        <div className="mt-1 flex gap-2">
          <button type="button" data-testid="export-app-data" className={BUTTON} onClick={panel.exportData}>
            Export data
          </button>
          <button type="button" data-testid="import-app-data" className={BUTTON} onClick={() => importInput.current?.click()}>
            Import data
          </button>
          <input
            ref={importInput}
            type="file"
            accept=".json"
            hidden
            data-testid="data-import-input"
            onChange={(e) => {
              const file = e.target.files?.[0];
              e.target.value = '';
              panel.importData(file);
            }}
          />
        </div>
        {panel.dataStatus !== null && (
          <p role="status" data-testid="app-data-status" className="mt-1 text-[11px] text-ink-soft">
            {panel.dataStatus}
          </p>
        )}
        <p className={HELP}>Back up or restore the data this app saved (contacts, receipts, …).</p>
      </div>

      {!validation.valid && (
        <ul data-testid="packaging-dry-run-errors" role="alert" aria-live="polite" className="list-disc space-y-0.5 pl-5 text-xs text-error">
          {validation.errors.map((message) => (
            <li key={message}>{message}</li>
          ))}
        </ul>
      )}

      <div>
        <button
          type="button"
          data-testid="packaging-build-installer"
          aria-keyshortcuts="Control+B Meta+B"
          disabled={!validation.valid || build.isBuilding}
          onClick={panel.startBuild}
          className={cn('w-full rounded-md bg-primary px-3 py-2 text-sm font-semibold text-white hover:bg-primary-hover disabled:opacity-50', FOCUS_RING)}
        >
          {build.isBuilding ? 'Building…' : 'Build installer'}
        </button>
        {!build.isBuilding && (
          <p data-testid="packaging-build-shortcut" className="mt-1 text-center text-[11px] text-pencil">
            Ctrl+B
          </p>
        )}
      </div>

      {build.status !== BuildStatus.IDLE && (
        <div data-testid="packaging-build-progress" role="status" aria-live="polite" className={cn('space-y-2 rounded-lg border p-2.5 text-xs', TONE_BOX[buildStatusTone(build.status, { valid: true, errors: [] })])}>
          {build.isBuilding && (
            <>
              <div className="flex items-center gap-2">
                <span aria-hidden="true" className="h-2 w-2 animate-pulse rounded-full bg-primary" />
                <span className="font-medium">{label}</span>
                <span data-testid="packaging-build-elapsed" className="tabular-nums">
                  {formatElapsed(panel.elapsedSeconds)}
                </span>
                <span className="ml-auto flex items-center gap-1.5">
                  <kbd data-testid="packaging-build-cancel-shortcut" className="rounded border border-edge bg-white px-1 text-[10px]">
                    Esc
                  </kbd>
                  <button type="button" data-testid="packaging-build-cancel" aria-keyshortcuts="Escape" className={BUTTON} onClick={build.abortBuild}>
                    Cancel
                  </button>
                </span>
              </div>
              {activity !== null && (
                <p data-testid="packaging-build-activity" title={activity} className="truncate font-mono text-[11px]">
                  {activity}
                </p>
              )}
            </>
          )}
          {build.status === BuildStatus.ERROR && build.errorHint && <p data-testid="packaging-build-error-hint">{build.errorHint}</p>}
          {build.error && (
            <p data-testid="packaging-build-error" className="break-all font-mono text-[11px]">
              {build.error}
            </p>
          )}
          {build.artifactPath && (
            <p data-testid="packaging-build-artifact" className="break-all font-mono text-[11px]">
              {build.artifactPath}
            </p>
          )}
          {finished && (
            <div className="flex flex-wrap gap-2">
              {build.status === BuildStatus.SUCCESS && build.artifactPath && (
                <>
                  <button type="button" data-testid="packaging-reveal-artifact" className={BUTTON} onClick={panel.revealArtifact}>
                    Open folder
                  </button>
                  <button type="button" data-testid="packaging-copy-artifact" className={BUTTON} onClick={panel.copyArtifact}>
                    {panel.copied ? 'Copied' : 'Copy path'}
                  </button>
                </>
              )}
              <button type="button" data-testid="packaging-build-dismiss" className={BUTTON} onClick={build.reset}>
                Dismiss
              </button>
            </div>
          )}
          {logLines.length > 0 && (
            <details>
              <summary data-testid="packaging-build-log-summary" className={cn('cursor-pointer', FOCUS_RING)}>
                {logLineSummary(logLines.length)}
              </summary>
              <pre data-testid="packaging-build-log" className="mt-1 max-h-48 overflow-auto whitespace-pre-wrap rounded bg-ink p-2 font-mono text-[10px] text-surface">
                {logLines.map((l) => l.line).join('\n')}
              </pre>
            </details>
          )}
        </div>
      )}
    </section>
  );
}
