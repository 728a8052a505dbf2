import cn from 'classnames';
import { MAKER_WEB_ADDRESS } from '@quillo/common/settings';
import { FOCUS_RING } from '../ui/focusRing';
import { ModalDialog } from '../ui/ModalDialog';
import { StarMark } from '../ui/StarMark';
import { canvasNameStem } from './names';
import type { SharedCanvas } from './shareFile';

export interface ImportWelcomeProps {
  pending: SharedCanvas | null;
  onImport(shared: SharedCanvas): void;
  onPreview(shared: SharedCanvas): void;
  onClose(): void;
}

/** Greets a share file the user opened: import it into the library, or look at it first. */
export function ImportWelcome({ pending, onImport, onPreview, onClose }: ImportWelcomeProps) {
  if (!pending) return null;
  return (
    <ModalDialog open onClose={onClose} titleId="import-welcome-title" panelClassName="max-w-[448px] p-8 text-center" testId="import-welcome">
      <p className="text-xs font-semibold uppercase tracking-wider text-primary">A friend shared a project with you</p>
      <div aria-hidden="true" className="mx-auto mt-4 flex h-14 w-14 items-center justify-center rounded-2xl bg-primary-wash text-2xl text-primary">
        <StarMark />
      </div>
      <h2 id="import-welcome-title" className="mt-4 break-words text-xl font-semibold text-ink">
        {canvasNameStem(pending.name)}
      </h2>
      <p className="mt-1 text-sm text-pencil">Made with ZOQ Apps by {MAKER_WEB_ADDRESS}</p>
      <div className="mt-6 flex flex-col gap-2">
        <button
          type="button"
          onClick={() => onImport(pending)}
          className={cn('w-full rounded-lg bg-primary px-4 py-2.5 text-sm font-semibold text-white transition-colors hover:bg-primary-hover', FOCUS_RING)}
        >
          Import to Library
        </button>
        <button
          type="button"
          onClick={() => onPreview(pending)}
          className={cn('w-full rounded-lg border border-edge px-4 py-2.5 text-sm font-medium text-ink-soft transition-colors hover:bg-surface-low', FOCUS_RING)}
        >
          Preview as Guest
        </button>
      </div>
      <p className="mt-5 text-[11px] text-pencil">
        <span aria-hidden="true">🔒</span> Local only. No account required.
      </p>
    </ModalDialog>
  );
}
