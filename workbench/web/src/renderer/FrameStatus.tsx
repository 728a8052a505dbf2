import { FOCUS_RING } from '../ui/focusRing';

/** Over the frame until it has posted `ready`; lets pointer events through. */
export function LoadingOverlay() {
  return (
    <div
      data-testid="canvas-loading"
      className="pointer-events-none absolute inset-0 flex items-center justify-center bg-[#f8fafc]/80 text-sm text-slate-500"
    >
      Loading Compiler &amp; Libraries...
    </div>
  );
}

/** The modules the current render is fetching. */
export function LibrariesBadge({ libs }: { libs: readonly string[] }) {
  return (
    <div
      data-testid="canvas-loading-libs"
      role="status"
      className="pointer-events-none absolute right-3 top-3 max-w-[60%] truncate rounded-md border border-edge bg-white/95 px-2.5 py-1 text-xs text-ink-soft shadow-sm"
    >
      {`Loading libraries: ${libs.join(', ')}...`}
    </div>
  );
}

/** In place of a canvas stopped after a hang or crash: what happened, and running it again. */
export function StoppedLine({ message, onRunAgain }: { message: string; onRunAgain: () => void }) {
  return (
    <div data-testid="canvas-stopped" role="alert" className="absolute inset-x-8 top-8 flex flex-wrap items-center gap-3 rounded-lg border border-red-300 bg-red-50 px-4 py-3">
      <p className="min-w-0 flex-1 text-sm font-medium text-red-800">{message}</p>
      <button
        type="button"
        onClick={onRunAgain}
        className={`rounded-lg bg-red-600 px-3 py-1.5 text-sm font-semibold text-white transition-colors hover:bg-red-700 ${FOCUS_RING}`}
      >
        Run again
      </button>
    </div>
  );
}
