import { ErrorPanel } from './ErrorPanel';
import { LibrariesBadge, LoadingOverlay, StoppedLine } from './FrameStatus';
import { CANVAS_FRAME_URL, type RenderMeta } from './renderMeta';
import { useCanvasFrame } from './useCanvasFrame';

export interface CanvasFrameProps {
  /** The canvas source; null or absent counts as the empty string. */
  code?: string | null;
  meta?: RenderMeta | null;
  /** Address of the frame page; tests point it at a local server. */
  frameSrc?: string;
  /**
   * Shows nothing and keeps only a warm spare frame page, so the next canvas (Run App after the
   * editor, a canvas picked later) does not wait for a cold page. The canvas shown before stops.
   */
  hidden?: boolean;
  /** False holds every frame page back (the page is still starting up); default true. */
  warm?: boolean;
  /**
   * The canvas was stopped after a hang or crash: this line is shown in its place with a button
   * to run it again, and nothing of it runs until then.
   */
  stopped?: { message: string; onRunAgain(): void } | null;
}

/** The renderer bridge: owns the canvas frame elements and mirrors the frame's progress. */
export function CanvasFrame({ code, meta, frameSrc = CANVAS_FRAME_URL, hidden = false, warm = true, stopped = null }: CanvasFrameProps) {
  const { framesRef, ready, loadingLibs, errorText, copied, copyFixRequest } = useCanvasFrame({
    code,
    meta,
    frameSrc,
    hidden,
    warm,
    stopped: stopped !== null,
  });
  const showStopped = stopped !== null && !hidden;
  const showError = errorText !== null && !hidden && !showStopped;
  return (
    <div className={hidden ? 'invisible absolute inset-0 overflow-hidden' : 'relative h-full w-full overflow-hidden'} aria-hidden={hidden || undefined}>
      {/* The frame elements: created and removed by the frame pool, never moved. */}
      <div ref={framesRef} className="absolute inset-0" />
      {!hidden && !showStopped && !ready && !showError && <LoadingOverlay />}
      {!hidden && !showStopped && ready && !showError && loadingLibs.length > 0 && <LibrariesBadge libs={loadingLibs} />}
      {showStopped && <StoppedLine message={stopped.message} onRunAgain={stopped.onRunAgain} />}
      {showError && <ErrorPanel errorText={errorText} copied={copied} onCopy={() => void copyFixRequest()} />}
    </div>
  );
}
