/** The quick-launch strip under the top bar: ten tiles, pinned canvases open with one click. */
import cn from 'classnames';
import { stripExtension, type CanvasRecord } from '../library/canvasRecord';
import { FOCUS_RING } from '../ui/focusRing';
import { slotLabel } from './slots';
import type { QuickLaunch } from './useQuickLaunch';

export interface QuickLaunchStripProps {
  quickLaunch: QuickLaunch;
  canvases: readonly CanvasRecord[];
  active: CanvasRecord | null;
}

export function QuickLaunchStrip({ quickLaunch, canvases, active }: QuickLaunchStripProps) {
  if (canvases.length === 0) return null;
  const byId = new Map(canvases.map((c) => [c.id, c]));
  const anyPinned = quickLaunch.slots.some((id) => id !== null && byId.has(id));
  return (
    <div role="toolbar" aria-label="Quick launch" className="flex shrink-0 items-center gap-1.5 overflow-x-auto border-b border-edge bg-surface-low px-3 py-1.5">
      {!anyPinned && <span className="shrink-0 text-[11px] text-pencil">Pin an app here for one-tap access (Ctrl 1-0):</span>}
      {quickLaunch.slots.map((id, slot) => {
        const label = slotLabel(slot);
        const number = slot + 1;
        const canvas = id !== null ? byId.get(id) : undefined;
        if (canvas) {
          const name = stripExtension(canvas.name);
          const current = active?.id === canvas.id;
          return (
            <div
              key={slot}
              className={cn('group flex shrink-0 items-center rounded-md border', current ? 'border-primary bg-primary-wash' : 'border-edge bg-white')}
            >
              <button
                type="button"
                title={`${name} (Ctrl+${label})`}
                aria-keyshortcuts={`Control+${label} Meta+${label}`}
                onClick={() => quickLaunch.launch(slot)}
                className={cn('flex items-center gap-1.5 rounded-md px-2 py-0.5 text-xs text-ink', FOCUS_RING)}
              >
                <span className="text-[10px] font-semibold tabular-nums text-pencil">{label}</span>
                <span className="max-w-[160px] truncate">{name}</span>
              </button>
              <button
                type="button"
                aria-label={`Unpin ${canvas.name} from slot ${number}`}
                onClick={() => quickLaunch.unpin(slot)}
                className={cn('hidden rounded px-1 text-xs text-pencil hover:text-error group-hover:block', FOCUS_RING)}
              >
                ×
              </button>
            </div>
          );
        }
        return (
          <button
            key={slot}
            type="button"
            disabled={!active}
            title={active ? `Pin "${active.name}" to slot ${number}` : `Empty slot ${number}`}
            onClick={() => quickLaunch.pin(slot, active?.id)}
            className={cn('flex shrink-0 items-center gap-1 rounded-md border border-dashed border-edge px-2 py-0.5 text-xs text-pencil enabled:hover:text-primary disabled:opacity-60', FOCUS_RING)}
          >
            <span className="text-[10px] font-semibold tabular-nums">{label}</span>
            <span aria-hidden="true">+</span>
          </button>
        );
      })}
    </div>
  );
}
