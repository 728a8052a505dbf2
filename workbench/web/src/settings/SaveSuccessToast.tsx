import { useEffect, useRef } from 'react';
import cn from 'classnames';
import { stripExtension } from '../library/canvasRecord';
import { FOCUS_RING } from '../ui/focusRing';

export interface SaveSuccessToastProps {
  /** The active canvas's name; null when there is none. */
  canvasName: string | null;
  onClose(): void;
  onShare(): void;
  onLibrary(): void;
}

const BUTTON = cn('flex-1 rounded-lg px-2 py-1.5 text-sm font-semibold', FOCUS_RING);

/** The confirmation after a save from the editor; it stays until the user closes it. */
export function SaveSuccessToast({ canvasName, onClose, onShare, onLibrary }: SaveSuccessToastProps) {
  const box = useRef<HTMLDivElement>(null);
  const onCloseRef = useRef(onClose);
  onCloseRef.current = onClose;

  useEffect(() => {
    box.current?.focus();
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      onCloseRef.current();
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);

  return (
    <div
      ref={box}
      role="status"
      aria-live="polite"
      tabIndex={-1}
      data-testid="save-toast"
      // Above the feedback button, which holds the bottom right corner.
      className={cn('fixed bottom-20 right-4 z-40 w-72 rounded-2xl border border-edge bg-surface p-4 shadow-popover', FOCUS_RING)}
    >
      <div className="flex items-start gap-3">
        <span className="flex h-9 w-9 shrink-0 items-center justify-center rounded-full bg-teal-wash" aria-hidden="true">
          <svg width="18" height="18" viewBox="0 0 24 24" fill="none" stroke="#00513f" strokeWidth="2.5" strokeLinecap="round" strokeLinejoin="round">
            <path d="M5 12.5l4.5 4.5L19 7.5" />
          </svg>
        </span>
        <div className="min-w-0 flex-1">
          <p className="font-semibold text-ink">Your app is ready</p>
          <p className="truncate text-sm">
            <span className="font-medium text-ink-soft">{canvasName === null ? 'Your app' : stripExtension(canvasName)}</span>
            <span className="text-pencil"> saved to your library.</span>
          </p>
        </div>
        <button type="button" aria-label="Dismiss" onClick={onClose} className={cn('rounded-md px-1 text-lg leading-none text-ink-soft hover:bg-surface-low', FOCUS_RING)}>
          ×
        </button>
      </div>
      <div className="mt-3 flex gap-2">
        <button type="button" onClick={onClose} className={cn(BUTTON, 'bg-primary text-white hover:bg-primary-hover')}>
          Run
        </button>
        <button
          type="button"
          onClick={() => {
            onClose();
            onShare();
          }}
          className={cn(BUTTON, 'border border-edge text-ink-soft hover:bg-surface-low')}
        >
          Share
        </button>
        <button
          type="button"
          onClick={() => {
            onClose();
            onLibrary();
          }}
          className={cn(BUTTON, 'border border-edge text-ink-soft hover:bg-surface-low')}
        >
          Library
        </button>
      </div>
    </div>
  );
}
