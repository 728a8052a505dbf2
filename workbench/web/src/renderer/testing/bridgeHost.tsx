// A bare host page for the bridge's page tests and benchmark: mounts CanvasFrame against the
// frame page named by `window.FRAME_SRC`, and records every message of that frame.
import { useLayoutEffect } from 'react';
import { createRoot } from 'react-dom/client';
import { CanvasFrame } from '../CanvasFrame';
import type { RenderMeta } from '../renderMeta';

interface HostWindow extends Window {
  FRAME_SRC: string;
  show(code: string | null, meta: RenderMeta | null): number;
  unmountCanvas(): void;
  /** Messages of the canvas frame, each with its arrival time (performance.timeOrigin based). */
  frameMessages: Array<{ at: number; data: unknown }>;
  /** End of each commit of the bridge (its layout effects, and so any `render` post, are done). */
  commits: number[];
}

const now = () => performance.timeOrigin + performance.now();

// Rendered after the bridge: its layout effect runs after the bridge's in the same commit.
function CommitProbe() {
  useLayoutEffect(() => {
    host.commits.push(now());
  });
  return null;
}

const host = window as unknown as HostWindow;
host.frameMessages = [];
host.commits = [];
addEventListener('message', (event) => {
  const frame = document.getElementById('canvas-iframe') as HTMLIFrameElement | null;
  if (frame && event.source === frame.contentWindow) {
    host.frameMessages.push({ at: now(), data: event.data });
  }
});

const root = createRoot(document.getElementById('root')!);
host.show = (code, meta) => {
  const at = now();
  root.render(
    <div style={{ width: 800, height: 600 }}>
      <CanvasFrame code={code} meta={meta} frameSrc={host.FRAME_SRC} />
      <CommitProbe />
    </div>,
  );
  return at;
};
host.unmountCanvas = () => root.render(null);
