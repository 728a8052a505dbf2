import { useEffect, useRef } from 'react';
import { FOCUS_RING } from '../ui/focusRing';
import { clearLoadLog } from './loadLog';
import { isFailedEntry, type RenderLogDependency, type RenderLogEntry } from './normalise';
import { sourceLabel } from './sourceLabel';
import { useLoadLog } from './useLoadLog';

export interface LoadLogDialogProps {
  open: boolean;
  onClose: () => void;
}

function formatTime(ts: string): string {
  const date = new Date(ts);
  if (ts === '' || Number.isNaN(date.getTime())) return ts;
  try {
    return date.toLocaleString();
  } catch {
    return ts;
  }
}

function DependencyRow({ dep }: { dep: RenderLogDependency }) {
  const failed = dep.status === 'failed';
  return (
    <li
      data-testid="load-log-dep"
      data-dep-name={dep.name}
      data-dep-status={dep.status}
      className={`flex items-baseline gap-3 rounded px-2 py-1 text-xs ${failed ? 'bg-error-wash' : ''}`}
    >
      <span className="min-w-0 flex-1 break-all font-mono text-ink">{dep.name}</span>
      <span className="text-pencil">{sourceLabel(dep.source)}</span>
      {failed ? <span className="font-bold text-error">failed</span> : <span className="text-teal-ink">loaded</span>}
    </li>
  );
}

function EntryBlock({ entry }: { entry: RenderLogEntry }) {
  const failed = isFailedEntry(entry);
  return (
    <li
      data-testid="load-log-entry"
      data-entry-status={failed ? 'error' : 'ok'}
      className={`rounded-xl border p-3 ${failed ? 'border-error bg-error-wash/60' : 'border-edge bg-surface'}`}
    >
      <div className="flex items-start gap-3">
        <div className="min-w-0 flex-1">
          <div className="break-all font-mono text-sm text-ink">
            {entry.project} / {entry.file}
          </div>
          <div className="mt-0.5 text-xs text-ink-soft tabular-nums">
            {entry.kind} · {formatTime(entry.ts)}
          </div>
        </div>
        {failed ? (
          <span className="rounded-full bg-error-wash px-2 py-0.5 text-xs font-semibold text-error-ink">failed</span>
        ) : (
          <span className="rounded-full bg-teal-wash px-2 py-0.5 text-xs font-semibold text-teal-ink">ok</span>
        )}
      </div>
      {entry.error !== null && (
        <pre className="mt-2 whitespace-pre-wrap break-words font-mono text-xs text-error">{entry.error}</pre>
      )}
      {entry.dependencies.length > 0 && (
        <ul className="mt-2 space-y-0.5">
          {entry.dependencies.map((dep, i) => (
            <DependencyRow key={`${i}:${dep.name}`} dep={dep} />
          ))}
        </ul>
      )}
    </li>
  );
}

/** The "Render log" dialog: what each canvas loaded, newest first, updated while open. */
export function LoadLogDialog({ open, onClose }: LoadLogDialogProps) {
  const entries = useLoadLog(open);
  const dialogRef = useRef<HTMLDivElement>(null);
  const onCloseRef = useRef(onClose);
  onCloseRef.current = onClose;

  useEffect(() => {
    if (!open) return undefined;
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    dialogRef.current?.focus();
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === 'Escape') {
        event.preventDefault();
        onCloseRef.current();
      }
    };
    document.addEventListener('keydown', onKeyDown);
    return () => {
      document.removeEventListener('keydown', onKeyDown);
      if (previous?.isConnected) previous.focus();
    };
  }, [open]);

  if (!open) return null;

  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-ink/40 p-4"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div
        ref={dialogRef}
        role="dialog"
        aria-modal="true"
        aria-labelledby="load-log-title"
        aria-describedby="load-log-subtitle"
        data-testid="load-log-dialog"
        tabIndex={-1}
        className={`flex max-h-[80vh] w-full max-w-[42rem] flex-col rounded-2xl bg-surface shadow-popover ${FOCUS_RING}`}
      >
        <div className="flex items-start gap-4 border-b border-edge px-5 py-4">
          <div className="min-w-0 flex-1">
            <h2 id="load-log-title" className="text-base font-semibold text-ink">
              Render log
            </h2>
            <p id="load-log-subtitle" className="mt-0.5 text-sm text-ink-soft">
              What each canvas loaded, and any dependency that failed to load.
            </p>
          </div>
          <button
            type="button"
            data-testid="load-log-clear"
            onClick={clearLoadLog}
            className={`rounded-lg border border-edge px-3 py-1.5 text-sm font-medium text-ink-soft transition-colors hover:bg-surface-low ${FOCUS_RING}`}
          >
            Clear
          </button>
          <button
            type="button"
            data-testid="load-log-close"
            onClick={onClose}
            className={`rounded-lg bg-primary px-3 py-1.5 text-sm font-semibold text-white transition-colors hover:bg-primary-hover ${FOCUS_RING}`}
          >
            Close
          </button>
        </div>
        <div className="min-h-0 flex-1 overflow-y-auto px-5 py-4">
          {entries.length === 0 ? (
            <p data-testid="load-log-empty" className="text-sm text-pencil">
              No renders logged yet. Open or paste a canvas to see what it loads.
            </p>
          ) : (
            <ul className="space-y-3">
              {entries.map((entry, i) => (
                <EntryBlock key={`${entries.length - i}:${entry.ts}`} entry={entry} />
              ))}
            </ul>
          )}
        </div>
      </div>
    </div>
  );
}
