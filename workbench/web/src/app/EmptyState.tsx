import { useId, useRef, type ChangeEvent } from 'react';
import cn from 'classnames';
import { FOCUS_RING } from '../ui/focusRing';

export interface EmptyStateProps {
  dragging: boolean;
  errorLine: string;
  /** A share file the user chose through "Open a shared file". */
  onSharedFile(file: File): void;
}

export const SHARED_FILE_ACCEPT = '.zoqapp,.quillodesk,.json';

export function EmptyState({ dragging, errorLine, onSharedFile }: EmptyStateProps) {
  const headingId = useId();
  const chooser = useRef<HTMLInputElement>(null);
  const onChosen = (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    // Reset so that choosing the same file again fires a new change.
    event.target.value = '';
    if (file) onSharedFile(file);
  };
  return (
    <section aria-labelledby={headingId} className="flex h-full w-full items-center justify-center p-6">
      <h2 id={headingId} className="sr-only">
        No canvas open
      </h2>
      <div
        className={cn(
          'w-full max-w-sm rounded-2xl border-2 border-dashed p-8 text-center transition-colors',
          dragging ? 'border-primary bg-surface-container' : 'border-edge bg-surface-container/50',
        )}
      >
        <p className="text-base font-medium text-ink">Paste what you copied from ChatGPT or Gemini, and watch it come to life.</p>
        <p className="mt-3 text-sm text-ink-soft">
          Click <span className="font-semibold">New</span> to paste it in, or drop a file here.
        </p>
        <p className="mt-2 text-xs text-pencil">Ctrl+V to paste · Ctrl+O to open a file</p>
        <button
          type="button"
          onClick={() => chooser.current?.click()}
          className={cn('mt-4 rounded text-sm font-medium text-primary underline-offset-2 transition-colors hover:text-primary-hover hover:underline', FOCUS_RING)}
        >
          Open a shared file
        </button>
        <input ref={chooser} type="file" accept={SHARED_FILE_ACCEPT} tabIndex={-1} aria-hidden="true" className="hidden" onChange={onChosen} />
        {errorLine !== '' && (
          <div role="alert" aria-live="polite" className="mt-4 rounded-lg border border-error/30 bg-error-wash px-3 py-2 text-sm text-error-ink">
            {errorLine}
          </div>
        )}
      </div>
    </section>
  );
}
