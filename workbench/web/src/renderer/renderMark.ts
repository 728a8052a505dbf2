// What the page remembers, in its own storage, about the canvas in the frame: which one it is
// and whether its render is still under way. A canvas that never returns freezes the frame and
// the page with it (they share one web process); after the shell ends that process and loads
// the page again, or after the user ended a frozen program, this mark keeps the page from
// running the same canvas again on its own.
import { stripExtension } from '../library/canvasRecord';

export const RENDER_MARK_KEY = 'quillo_render_mark_v1';

export interface RenderMark {
  id: string;
  /** The canvas's file-style name. */
  name: string;
  /** True from posting `render` until the frame answers `rendered` or `error`. */
  rendering: boolean;
}

/** Why a canvas was stopped: the shell's restart reasons, or a start that found a render unfinished. */
export type StopReason = 'unresponsive' | 'crashed' | 'memory' | 'unfinished';

/** Event of the shell after it ended the web process and loaded the page again. */
export const WEB_PROCESS_RESTARTED_EVENT = 'web-process-restarted';

function storage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

export function readRenderMark(store: Storage | null = storage()): RenderMark | null {
  try {
    const value: unknown = JSON.parse(store?.getItem(RENDER_MARK_KEY) ?? 'null');
    if (typeof value !== 'object' || value === null) return null;
    const { id, name, rendering } = value as Record<string, unknown>;
    if (typeof id !== 'string' || id === '') return null;
    return { id, name: typeof name === 'string' ? name : '', rendering: rendering === true };
  } catch {
    return null;
  }
}

function write(mark: RenderMark | null, store: Storage | null): void {
  try {
    if (mark) store?.setItem(RENDER_MARK_KEY, JSON.stringify(mark));
    else store?.removeItem(RENDER_MARK_KEY);
  } catch {
    // A full or refused storage only loses the protection against a second freeze.
  }
}

/** A render of canvas `id` was posted to the frame. */
export function markRendering(id: string, name: string, store: Storage | null = storage()): void {
  write({ id, name, rendering: true }, store);
}

/** The frame answered for canvas `id`: it is shown, no longer being rendered. */
export function markSettled(id: string, store: Storage | null = storage()): void {
  const mark = readRenderMark(store);
  if (mark?.id === id && mark.rendering) write({ ...mark, rendering: false }, store);
}

/** No canvas is in the frame any more. */
export function clearRenderMark(store: Storage | null = storage()): void {
  write(null, store);
}

/** The restart reason of the shell's event payload; an unknown one counts as a crash. */
export function restartReason(payload: unknown): StopReason {
  const reason = typeof payload === 'object' && payload !== null ? (payload as { reason?: unknown }).reason : undefined;
  return reason === 'unresponsive' || reason === 'memory' ? reason : 'crashed';
}

/** The line the page shows in place of a stopped canvas. */
export function stoppedMessage(name: string, reason: StopReason): string {
  const quoted = `\u201c${stripExtension(name) || 'This canvas'}\u201d`;
  switch (reason) {
    case 'unresponsive':
      return `${quoted} stopped responding and was stopped.`;
    case 'memory':
      return `${quoted} used too much memory and was stopped.`;
    case 'crashed':
      return `${quoted} made the canvas view crash and was stopped.`;
    case 'unfinished':
      return `${quoted} did not finish rendering last time, so it was not run again.`;
  }
}
