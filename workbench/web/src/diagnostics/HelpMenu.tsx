import { useEffect, useRef, useState } from 'react';
import cn from 'classnames';
import { MAKER_REPOSITORY_URL, MAKER_WEB_ADDRESS } from '@quillo/common/settings';
import { openExternal } from '../platform/platform';
import { FOCUS_RING } from '../ui/focusRing';
import { APP_VERSION, submitDiagnosticReport, type DiagnosticSources } from './diagnosticReport';
import { copyToClipboard, workbenchDiagnosticSources } from './workbenchSources';

/** The maker's pages, each a path below the repository page. */
export const HELP_LINKS: readonly { label: string; path: string }[] = [
  { label: 'Product page', path: '' },
  { label: 'Check for updates', path: '/releases/latest' },
  { label: 'Changelog', path: '/blob/main/CHANGELOG.md' },
  { label: 'User manual', path: '/blob/main/docs/user-manual.md' },
  { label: 'Tester guide', path: '/blob/main/docs/v0.1.0-tester-guide.md' },
  { label: 'Report an issue', path: '/issues/new' },
];

export const HELP_TEXTS = {
  submit: 'Submit log to diagnose a problem',
  submitting: 'Submitting log...',
  collecting: 'Collecting and sending...',
  opened: 'Opened a pre-filled report form.',
  failed: 'Could not submit. Try "Report an issue".',
  sent: (reference: string) => `Sent. Reference ${reference}.`,
} as const;

export interface HelpMenuProps {
  onViewRenderLog?: () => void;
  /** Where the report comes from; tests give their own. */
  sources?: DiagnosticSources;
}

function openLink(address: string): void {
  openExternal(address).catch((error: unknown) => console.error('Failed to open external URL', address, error));
}

const ITEM = cn('block w-full rounded-md px-3 py-1.5 text-left text-sm text-ink hover:bg-surface-low disabled:cursor-not-allowed disabled:opacity-50', FOCUS_RING);

export function HelpMenu({ onViewRenderLog, sources = workbenchDiagnosticSources }: HelpMenuProps) {
  const [open, setOpen] = useState(false);
  const [submitting, setSubmitting] = useState(false);
  const [status, setStatus] = useState('');
  const root = useRef<HTMLDivElement>(null);
  const running = useRef(false);

  useEffect(() => {
    if (!open) return undefined;
    const onPointerDown = (event: MouseEvent) => {
      if (!root.current?.contains(event.target as Node)) setOpen(false);
    };
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      setOpen(false);
    };
    window.addEventListener('mousedown', onPointerDown);
    window.addEventListener('keydown', onKeyDown);
    return () => {
      window.removeEventListener('mousedown', onPointerDown);
      window.removeEventListener('keydown', onKeyDown);
    };
  }, [open]);

  const toggle = () => {
    if (!open) setStatus('');
    setOpen(!open);
  };

  const submit = async () => {
    if (running.current) return;
    running.current = true;
    setSubmitting(true);
    setStatus(HELP_TEXTS.collecting);
    try {
      const result = await submitDiagnosticReport(sources);
      if (result.submitted) {
        setStatus(HELP_TEXTS.sent(result.reference));
      } else {
        // A long report does not fit the form's address: the whole of it goes on the clipboard.
        if (result.shortened) await copyToClipboard(result.fullBody).catch(() => undefined);
        await openExternal(result.fallbackUrl);
        setStatus(HELP_TEXTS.opened);
      }
    } catch (error) {
      console.error('Diagnostic submission failed', error);
      setStatus(HELP_TEXTS.failed);
    } finally {
      running.current = false;
      setSubmitting(false);
    }
  };

  return (
    <div ref={root} className="relative">
      <button
        type="button"
        data-testid="help-button"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={toggle}
        className={cn('h-8 rounded-lg border border-edge px-3 text-sm font-medium text-ink-soft hover:bg-surface-low', FOCUS_RING)}
      >
        Help
      </button>
      {open && (
        <div
          role="menu"
          aria-label="Help"
          data-testid="help-menu"
          className="absolute right-0 top-full z-40 mt-1 w-[15rem] rounded-xl border border-edge bg-white p-1 shadow-popover"
        >
          <p className="px-3 py-2 text-xs text-pencil">
            ZOQ Apps by {MAKER_WEB_ADDRESS} v{APP_VERSION}
          </p>
          {HELP_LINKS.map((link) => (
            <button
              key={link.label}
              type="button"
              role="menuitem"
              className={ITEM}
              onClick={() => {
                setOpen(false);
                openLink(MAKER_REPOSITORY_URL + link.path);
              }}
            >
              {link.label}
            </button>
          ))}
          <div role="separator" className="my-1 h-px bg-edge" />
          {onViewRenderLog && (
            <button
              type="button"
              role="menuitem"
              data-testid="help-view-render-log"
              className={ITEM}
              onClick={() => {
                setOpen(false);
                onViewRenderLog();
              }}
            >
              View render log
            </button>
          )}
          <button
            type="button"
            role="menuitem"
            data-testid="help-submit-diagnostics"
            disabled={submitting}
            className={ITEM}
            onClick={() => void submit()}
          >
            {submitting ? HELP_TEXTS.submitting : HELP_TEXTS.submit}
          </button>
          {status && (
            <p data-testid="help-diagnostics-status" role="status" className="px-3 py-2 text-xs text-ink-soft">
              {status}
            </p>
          )}
        </div>
      )}
    </div>
  );
}
