import { describe, expect, it } from 'vitest';
import { compilerUrlFor, createCanvasCompiler, WARM_UP_ROUNDS } from './canvasCompiler';
import type { CompilerReply, CompilerRequest } from './compilerMessages';
import type { StoredCompiles } from './storedCompiles';

/** A worker stand-in that records requests and answers when told to. */
function fakeWorker() {
  const requests: CompilerRequest[] = [];
  const worker = {
    onmessage: null as ((event: MessageEvent<CompilerReply>) => void) | null,
    onerror: null as (() => void) | null,
    postMessage: (request: CompilerRequest) => requests.push(request),
  };
  const reply = (data: CompilerReply) => worker.onmessage?.({ data } as MessageEvent<CompilerReply>);
  return { worker: worker as unknown as Worker, requests, reply, fail: () => worker.onerror?.() };
}

const compiles = (requests: CompilerRequest[]) => requests.filter((r) => r.type === 'compile');
const warmUps = (requests: CompilerRequest[]) => requests.filter((r) => r.type === 'warmUp').length;

describe('createCanvasCompiler', () => {
  it('starts the worker with the compiler address, compiles each text once and keeps the output', async () => {
    const { worker, requests, reply } = fakeWorker();
    const compiler = createCanvasCompiler(worker, 'quillo://canvas/canvas-runtime/vendor/babel.min.js');
    expect(requests[0]).toEqual({ type: 'start', compilerUrl: 'quillo://canvas/canvas-runtime/vendor/babel.min.js' });

    const first = compiler.compile('a');
    const again = compiler.compile('a');
    expect(compiles(requests)).toEqual([{ type: 'compile', id: 1, code: 'a' }]);
    expect(compiler.cached('a')).toBeUndefined();
    reply({ type: 'compiled', id: 1, compiled: 'A' });
    expect(await first).toBe('A');
    expect(await again).toBe('A');
    expect(compiler.cached('a')).toBe('A');
    expect(await compiler.compile('a')).toBe('A');
    expect(compiles(requests)).toHaveLength(1);
  });

  it('answers null for code the worker could not compile, and asks again next time', async () => {
    const { worker, requests, reply } = fakeWorker();
    const compiler = createCanvasCompiler(worker, 'x');
    const broken = compiler.compile('<div>');
    reply({ type: 'failed', id: 1 });
    expect(await broken).toBeNull();
    expect(compiler.cached('<div>')).toBeUndefined();
    void compiler.compile('<div>');
    expect(compiles(requests)).toHaveLength(2);
  });

  it.each([
    ['reports that it has no compiler', (w: ReturnType<typeof fakeWorker>) => w.reply({ type: 'unavailable' })],
    ['fails to load', (w: ReturnType<typeof fakeWorker>) => w.fail()],
  ])('answers null at once, also for waiting code, when the worker %s', async (_name, breakIt) => {
    const fake = fakeWorker();
    const compiler = createCanvasCompiler(fake.worker, 'x');
    const waiting = compiler.compile('a');
    breakIt(fake);
    expect(await waiting).toBeNull();
    expect(await compiler.compile('b')).toBeNull();
    expect(compiles(fake.requests)).toHaveLength(1);
  });
});

/** What earlier starts kept, answering each lookup when told to (at once with `answerAtOnce`). */
function fakeStore(kept: Record<string, string>, answerAtOnce = true) {
  const kepts: [string, string][] = [];
  const lookups: (() => void)[] = [];
  const store: StoredCompiles = {
    get: (source) =>
      new Promise((resolve) => {
        const answer = () => resolve(kept[source]);
        if (answerAtOnce) answer();
        else lookups.push(answer);
      }),
    keep: (source, compiled) => void kepts.push([source, compiled]),
  };
  return { store, kepts, answerLookups: () => lookups.splice(0).forEach((answer) => answer()) };
}

describe('code kept by an earlier start', () => {
  it('answers before the worker, which still compiles it (a warm-up) without its output being kept again', async () => {
    const { worker, requests, reply } = fakeWorker();
    const { store, kepts } = fakeStore({ a: 'A kept' });
    const compiler = createCanvasCompiler(worker, 'x', store);
    const result = compiler.compile('a');
    expect(compiles(requests)).toEqual([{ type: 'compile', id: 1, code: 'a' }]);
    expect(await result).toBe('A kept');
    expect(compiler.cached('a')).toBe('A kept');
    reply({ type: 'compiled', id: 1, compiled: 'A' });
    await new Promise((r) => setTimeout(r));
    expect(kepts).toEqual([]);
  });

  it("keeps the worker's output of code kept nowhere, also when the worker answers before the lookup", async () => {
    const { worker, reply } = fakeWorker();
    const { store, kepts, answerLookups } = fakeStore({}, false);
    const compiler = createCanvasCompiler(worker, 'x', store);
    const result = compiler.compile('b');
    reply({ type: 'compiled', id: 1, compiled: 'B' });
    expect(await result).toBe('B');
    expect(kepts).toEqual([]);
    answerLookups();
    await new Promise((r) => setTimeout(r));
    expect(kepts).toEqual([['b', 'B']]);
  });

  it('answers with the kept code when the worker cannot compile, null when nothing is kept', async () => {
    const fake = fakeWorker();
    const { store, answerLookups } = fakeStore({ a: 'A kept' }, false);
    const compiler = createCanvasCompiler(fake.worker, 'x', store);
    fake.fail();
    const [kept, missing] = [compiler.compile('a'), compiler.compile('z')];
    answerLookups();
    expect(await kept).toBe('A kept');
    expect(await missing).toBeNull();
  });
});

describe('the warm-up rounds', () => {
  it('go one at a time once the compiler has started, never while a canvas waits, and stop after the last round', async () => {
    const { worker, requests, reply } = fakeWorker();
    const compiler = createCanvasCompiler(worker, 'x');
    expect(warmUps(requests)).toBe(0);
    reply({ type: 'started' });
    expect(warmUps(requests)).toBe(1);

    // A canvas asked for while a round is in hand: no further round until it is answered.
    const canvas = compiler.compile('a');
    reply({ type: 'warmedUp' });
    expect(warmUps(requests)).toBe(1);
    reply({ type: 'compiled', id: 1, compiled: 'A' });
    expect(await canvas).toBe('A');
    expect(warmUps(requests)).toBe(2);

    // The canvas's own transform counts as a round.
    for (let i = 0; i < 20; i++) reply({ type: 'warmedUp' });
    expect(warmUps(requests)).toBe(WARM_UP_ROUNDS - 1);
  });

  it('do not come before a canvas asked for while the compiler loads', () => {
    const { worker, requests, reply } = fakeWorker();
    const compiler = createCanvasCompiler(worker, 'x');
    void compiler.compile('a');
    reply({ type: 'started' });
    expect(requests.map((r) => r.type)).toEqual(['start', 'compile']);
  });
});

describe('compilerUrlFor', () => {
  it.each([
    ['quillo://canvas/canvas-runtime/index.html', 'quillo://app/index.html', 'quillo://canvas/canvas-runtime/vendor/babel.min.js'],
    ['http://127.0.0.1:5/canvas-runtime/index.html', 'http://127.0.0.1:4/', 'http://127.0.0.1:5/canvas-runtime/vendor/babel.min.js'],
    ['/canvas-runtime/index.html', 'http://127.0.0.1:4/x/', 'http://127.0.0.1:4/canvas-runtime/vendor/babel.min.js'],
  ])('%s from %s', (frameSrc, base, expected) => {
    expect(compilerUrlFor(frameSrc, base)).toBe(expected);
  });
});
