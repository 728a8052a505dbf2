import { CANVAS_IFRAME_ID } from '@quillo/common/frame/protocol';
import { ErrorPanel } from './ErrorPanel';
import { LibrariesBadge, LoadingOverlay } from './FrameStatus';
import { CANVAS_FRAME_URL, type RenderMeta } from './renderMeta';
import { useCanvasFrame } from './useCanvasFrame';

export interface CanvasFrameProps {
  /** The canvas source; null or absent counts as the empty string. */
  code?: string | null;
  meta?: RenderMeta | null;
  /** Address of the frame page; tests point it at a local server. */
  frameSrc?: string;
}

/** The renderer bridge: owns the canvas frame element and mirrors the frame's progress. */
export function CanvasFrame({ code, meta, frameSrc = CANVAS_FRAME_URL }: CanvasFrameProps) {
  const { frameRef, ready, loadingLibs, errorText, copied, copyFixRequest } = useCanvasFrame({ code, meta, frameSrc });
  const showError = errorText !== null;
  return (
    <div className="relative h-full w-full overflow-hidden">
      <iframe
        ref={frameRef}
        id={CANVAS_IFRAME_ID}
        title="Canvas Runtime"
        className="absolute inset-0 h-full w-full border-0"
        style={{ background: '#f8fafc' }}
      />
      {!ready && !showError && <LoadingOverlay />}
      {ready && !showError && loadingLibs.length > 0 && <LibrariesBadge libs={loadingLibs} />}
      {showError && <ErrorPanel errorText={errorText} copied={copied} onCopy={() => void copyFixRequest()} />}
    </div>
  );
}
