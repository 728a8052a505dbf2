import { useEffect, useRef, useState } from 'react';
import cn from 'classnames';
import type { CanvasRecord } from '../library/canvasRecord';
import type { Category } from '../library/categories';
import { FOCUS_RING } from '../ui/focusRing';
import { ModalDialog } from '../ui/ModalDialog';
import { writeClipboardText } from './clipboard';
import { serializeShareFile, shareFileName } from './shareFile';
import { buildShareLink, isShareLinkEnabled } from './shareLink';

export const SHARE_DIALOG_TEXTS = {
  title: 'Share your creation',
  close: 'Close share dialog',
  linkTipOn: 'Copy a browser link to this canvas',
  linkTipOff: 'Link sharing activates once a viewer URL is configured',
  linkNote: 'Link sharing activates once your viewer URL is set.',
  linkCopyFailed: 'Failed to copy share link:',
  fileCopyFailed: 'Failed to copy share file:',
} as const;

/** How long "Link copied" and "Copied" stand after a copy. */
export const COPIED_LABEL_MS = 2000;

export interface ShareDialogProps {
  open: boolean;
  canvas: CanvasRecord | null;
  category?: Category | null;
  onClose(): void;
  onSaveFile(fileName: string, text: string): void;
  onExportPng(): void;
  onExportPdf(): void;
  onPackageStandalone(): void;
  /** The share viewer's base address; the build setting when absent (tests set it). */
  viewerBaseUrl?: string;
}

/** A flag that is on for `ms` after each `flash()`; every flash restarts its own timer. */
function useFlag(ms: number): [boolean, () => void] {
  const [on, setOn] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout>>();
  useEffect(() => () => clearTimeout(timer.current), []);
  return [
    on,
    () => {
      clearTimeout(timer.current);
      setOn(true);
      timer.current = setTimeout(() => setOn(false), ms);
    },
  ];
}

const PRIMARY = 'w-full rounded-lg bg-primary px-3 py-2 text-sm font-semibold text-white transition-colors enabled:hover:bg-primary-hover disabled:cursor-not-allowed disabled:opacity-40';
const OUTLINED = 'w-full rounded-lg border border-edge bg-white px-3 py-2 text-sm font-medium text-ink-soft transition-colors hover:bg-surface-low';
const OUTPUT = 'flex-1 rounded-lg border border-teal/40 bg-white px-3 py-2 text-sm font-semibold text-teal-ink transition-colors hover:bg-teal-wash';

function OptionCard({ title, description, children }: { title: string; description: string; children: React.ReactNode }) {
  return (
    <section className="flex flex-col rounded-xl border border-edge bg-white p-4">
      <h3 className="text-sm font-semibold text-ink">{title}</h3>
      <p className="mt-1 flex-1 text-xs text-pencil">{description}</p>
      <div className="mt-4 flex flex-col gap-2">{children}</div>
    </section>
  );
}

/** Every way to pass the active canvas on: a link, the share file, a packaged app, a picture or PDF. */
export function ShareDialog({ open, canvas, category, onClose, onSaveFile, onExportPng, onExportPdf, onPackageStandalone, viewerBaseUrl }: ShareDialogProps) {
  const [linkCopied, flashLinkCopied] = useFlag(COPIED_LABEL_MS);
  const [fileCopied, flashFileCopied] = useFlag(COPIED_LABEL_MS);
  if (!canvas) return null;

  const linkEnabled = isShareLinkEnabled(viewerBaseUrl);
  const shareText = () => serializeShareFile(canvas, { category: category ?? null });

  const copyLink = async () => {
    try {
      await writeClipboardText(buildShareLink(canvas, viewerBaseUrl));
      flashLinkCopied();
    } catch (error) {
      console.error(SHARE_DIALOG_TEXTS.linkCopyFailed, error);
    }
  };
  const copyFile = async () => {
    try {
      await writeClipboardText(shareText());
      flashFileCopied();
    } catch (error) {
      console.error(SHARE_DIALOG_TEXTS.fileCopyFailed, error);
    }
  };

  return (
    <ModalDialog open={open} onClose={onClose} titleId="share-dialog-title" panelClassName="max-w-[672px]" testId="share-dialog">
      <header className="flex items-start gap-4 border-b border-edge px-6 py-4">
        <div className="min-w-0 flex-1">
          <h2 id="share-dialog-title" className="text-lg font-semibold text-ink">
            {SHARE_DIALOG_TEXTS.title}
          </h2>
          <p className="mt-0.5 truncate text-sm text-pencil">{canvas.name}</p>
        </div>
        <button
          type="button"
          aria-label={SHARE_DIALOG_TEXTS.close}
          onClick={onClose}
          className={cn('rounded-lg px-2 text-xl leading-8 text-ink-soft transition-colors hover:bg-surface-low', FOCUS_RING)}
        >
          ×
        </button>
      </header>
      <div className="grid grid-cols-1 gap-3 p-6 md:grid-cols-3">
        <OptionCard title="Share the app" description="Send a link they open in any browser, no install, or the ZOQ Apps file to reopen the exact creation.">
          <button
            type="button"
            disabled={!linkEnabled}
            title={linkEnabled ? SHARE_DIALOG_TEXTS.linkTipOn : SHARE_DIALOG_TEXTS.linkTipOff}
            onClick={() => void copyLink()}
            className={cn(PRIMARY, FOCUS_RING)}
          >
            {linkCopied ? 'Link copied' : 'Copy share link'}
          </button>
          <button type="button" onClick={() => onSaveFile(shareFileName(canvas.name), shareText())} className={cn(OUTLINED, FOCUS_RING)}>
            Save file
          </button>
          <button type="button" onClick={() => void copyFile()} className={cn(OUTLINED, FOCUS_RING)}>
            {fileCopied ? 'Copied' : 'Copy to clipboard'}
          </button>
          {!linkEnabled && <p className="text-[11px] text-pencil">{SHARE_DIALOG_TEXTS.linkNote}</p>}
        </OptionCard>
        <OptionCard title="Standalone app" description="Package it with its runtime so anyone can install and run it, even without ZOQ Apps.">
          <button type="button" onClick={onPackageStandalone} className={cn(PRIMARY, FOCUS_RING)}>
            Package standalone
          </button>
        </OptionCard>
        <OptionCard title="Share the output" description="A picture or PDF of the running app, ready for a post or a doc.">
          <div className="flex gap-2">
            <button type="button" onClick={onExportPng} className={cn(OUTPUT, FOCUS_RING)}>
              PNG
            </button>
            <button type="button" onClick={onExportPdf} className={cn(OUTPUT, FOCUS_RING)}>
              PDF
            </button>
          </div>
        </OptionCard>
      </div>
    </ModalDialog>
  );
}
