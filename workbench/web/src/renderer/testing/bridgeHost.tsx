// A bare host page for the bridge's page tests and benchmark: mounts CanvasFrame against the
// frame page named by `window.FRAME_SRC`, and records every message of that frame.
import { createRoot } from 'react-dom/client';
import { CanvasFrame } from '../CanvasFrame';
import type { RenderMeta } from '../renderMeta';

interface HostWindow extends Window {
  FRAME_SRC: string;
  show(code: string | null, meta: RenderMeta | null): number;
  unmountCanvas(): void;
  /** Messages of the canvas frame, each with its arrival time (performance.timeOrigin based). */
  frameMessages: Array<{ at: number; data: unknown }>;
}

const host = window as unknown as HostWindow;
host.frameMessages = [];
addEventListener('message', (event) => {
  const frame = document.getElementById('canvas-iframe') as HTMLIFrameElement | null;
  if (frame && event.source === frame.contentWindow) {
    host.frameMessages.push({ at: performance.timeOrigin + performance.now(), data: event.data });
  }
});

const root = createRoot(document.getElementById('root')!);
host.show = (code, meta) => {
  const at = performance.timeOrigin + performance.now();
  root.render(
    <div style={{ width: 800, height: 600 }}>
      <CanvasFrame code={code} meta={meta} frameSrc={host.FRAME_SRC} />
    </div>,
  );
  return at;
};
host.unmountCanvas = () => root.render(null);
