// The bridge with the page's compiler: renders wait for their compiled output and carry it.
import { act, cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { CanvasFrame } from './CanvasFrame';
import type { RenderMeta } from './renderMeta';

const answers = new Map<string, (compiled: string | null) => void>();
vi.mock('./canvasCompiler', () => ({
  canvasCompilerFor: () => ({
    cached: (code: string) => (code.startsWith('// cached') ? `compiled ${code}` : undefined),
    compile: (code: string) => new Promise<string | null>((resolve) => answers.set(code, resolve)),
  }),
  precompileCanvas: () => {},
}));

const FRAME_SRC = 'quillo://canvas/canvas-runtime/index.html';
const META: RenderMeta = { project: 'Sales', file: 'dash.jsx', id: '1700000000000' };
const A = 'export default () => <p>a</p>;';
const B = 'export default () => <p>b</p>;';

function mountReady(code: string) {
  const view = render(<CanvasFrame code={code} meta={META} frameSrc={FRAME_SRC} />);
  const element = document.getElementById('canvas-iframe') as HTMLIFrameElement;
  const win = element.contentWindow!;
  const posted = vi.spyOn(win, 'postMessage').mockImplementation(() => {});
  act(() => {
    window.dispatchEvent(new MessageEvent('message', { data: { type: 'ready' }, source: win, origin: 'quillo://canvas' }));
  });
  const renders = () => posted.mock.calls.map((call) => call[0] as { type: string; code?: string; compiled?: string }).filter((m) => m.type === 'render');
  const update = (next: string) => view.rerender(<CanvasFrame code={next} meta={META} frameSrc={FRAME_SRC} />);
  return { renders, update };
}

const answer = (code: string, compiled: string | null) => act(async () => answers.get(code)!(compiled));

afterEach(() => {
  cleanup();
  answers.clear();
  vi.restoreAllMocks();
});

describe('CanvasFrame with the compiler', () => {
  it('posts a component once it is compiled, with its output', async () => {
    const { renders } = mountReady(A);
    expect(renders()).toEqual([]);
    await answer(A, 'compiled a');
    expect(renders()).toEqual([expect.objectContaining({ code: A, compiled: 'compiled a', storageKey: META.id })]);
  });

  it('posts output at hand at once, and HTML pages without any', () => {
    const cached = '// cached\nexport default () => null;';
    const { renders, update } = mountReady(cached);
    update('<!DOCTYPE html><p>hi</p>');
    expect(renders().map((m) => m.compiled)).toEqual([`compiled ${cached}`, undefined]);
  });

  it('drops the output of code replaced while it compiled', async () => {
    const { renders, update } = mountReady(A);
    update(B);
    await answer(A, 'compiled a');
    await answer(B, 'compiled b');
    expect(renders().map((m) => m.compiled)).toEqual(['compiled b']);
  });

  it('leaves code the compiler could not take to the frame', async () => {
    const { renders } = mountReady(A);
    await answer(A, null);
    expect(renders()).toHaveLength(1);
    expect(renders()[0]).not.toHaveProperty('compiled');
  });
});
