import cn from 'classnames';
import { CanvasRenderer } from '../renderer/CanvasRenderer';
import type { RenderMeta } from '../renderer/renderMeta';
import { FOCUS_RING } from '../ui/focusRing';
import { canvasNameStem } from './names';
import type { SharedCanvas } from './shareFile';

/** Every guest preview runs under this storage key, apart from the library's canvases. */
export const GUEST_STORAGE_KEY = 'guest';

export function guestRenderMeta(guest: SharedCanvas): RenderMeta {
  return { project: guest.name, file: guest.name, id: GUEST_STORAGE_KEY };
}

export interface GuestPreviewProps {
  guest: SharedCanvas;
  meta: RenderMeta;
  onImport(): void;
  onClose(): void;
  frameSrc?: string;
}

/** A shared canvas running unsaved, exactly as the file holds it, with a bar to import or close it. */
export function GuestPreview({ guest, meta, onImport, onClose, frameSrc }: GuestPreviewProps) {
  return (
    <div className="flex h-full flex-col" data-testid="guest-preview">
      <div className="flex shrink-0 items-center gap-3 border-b border-edge bg-primary-wash px-4 py-2">
        <p className="min-w-0 flex-1 truncate text-xs text-ink-soft">
          Previewing <span className="font-semibold text-ink">{canvasNameStem(guest.name)}</span> as guest. Not saved.
        </p>
        <button
          type="button"
          onClick={onImport}
          className={cn('shrink-0 rounded-lg bg-primary px-3 py-1 text-xs font-semibold text-white transition-colors hover:bg-primary-hover', FOCUS_RING)}
        >
          Import to Library
        </button>
        <button
          type="button"
          onClick={onClose}
          className={cn('shrink-0 rounded-lg border border-edge bg-white px-3 py-1 text-xs font-medium text-ink-soft transition-colors hover:bg-surface-low', FOCUS_RING)}
        >
          Close
        </button>
      </div>
      <div className="relative min-h-0 flex-1">
        <CanvasRenderer code={guest.code} meta={meta} frameSrc={frameSrc} />
      </div>
    </div>
  );
}
