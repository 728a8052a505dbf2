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
