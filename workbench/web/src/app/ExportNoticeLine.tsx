import cn from 'classnames';
import type { ExportNotice } from '../sharing/useSharing';

/** Where an export, print or download ended, over the top of the renderer area for a few seconds (the bottom corner holds the save toast and the feedback button). */
export function ExportNoticeLine({ notice }: { notice: ExportNotice }) {
  if (!notice) return null;
  const failed = notice.kind === 'error';
  return (
    <div className="pointer-events-none absolute inset-x-0 top-4 z-10 flex justify-center px-4">
      <div
        role={failed ? 'alert' : 'status'}
        aria-live="polite"
        data-testid="export-notice"
        className={cn(
          'max-w-xl rounded-lg border px-3 py-2 text-sm shadow-popover',
          failed ? 'border-error/30 bg-error-wash text-error-ink' : 'border-teal/30 bg-teal-wash text-teal-ink',
        )}
      >
        {notice.text}
      </div>
    </div>
  );
}
