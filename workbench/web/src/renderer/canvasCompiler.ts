// Compiles component canvases for their frame pages in one warm worker of the workbench page
// (compile.worker.ts), with the compiled output kept by source text: a canvas shown again, on
// any frame page, is not compiled again, and one compiled at an earlier start is taken from what
// that start kept (storedCompiles.ts). Each frame page gets only its own canvas's output.
import { detectCanvasKind } from '@quillo/common/canvasKind';
import { TranspileCache } from '@quillo/common/pipeline/transpile';
import type { CompilerReply, CompilerRequest } from './compilerMessages';
import { CANVAS_FRAME_URL } from './renderMeta';
import { storedCompiles, type StoredCompiles } from './storedCompiles';

export interface CanvasCompiler {
  /** The compiled output of `code` if it is at hand now. */
  cached(code: string): string | undefined;
  /** The compiled output, or null when it cannot be had here (the frame then compiles). */
  compile(code: string): Promise<string | null>;
}

/** Where the compiler script is: the frame page's own local copy, beside its address. */
export function compilerUrlFor(frameSrc: string, base: string): string {
  return new URL('vendor/babel.min.js', new URL(frameSrc, base)).href;
}

/**
 * Warm-up transforms after the compiler loads: its first transforms run its own code cold, and
 * samples now spare the first canvases. A canvas is compiled warm enough after these.
 */
export const WARM_UP_ROUNDS = 6;

/** Performance measure of the last canvas compile, from the request to the worker's answer. */
export const COMPILE_MEASURE = 'canvas-compile';

function measureCompile(asked: number): void {
  try {
    performance.clearMeasures(COMPILE_MEASURE);
    performance.measure(COMPILE_MEASURE, { start: asked });
  } catch {
    // Only a measurement.
  }
}

export function createCanvasCompiler(worker: Worker, compilerUrl: string, stored: StoredCompiles = storedCompiles): CanvasCompiler {
  const done = new TranspileCache();
  const pending = new Map<string, Promise<string | null>>();
  const waiting = new Map<number, (compiled: string | null) => void>();
  let nextId = 0;
  let unavailable = false;
  // The page hands the worker one warm-up round at a time, and none while a canvas waits for
  // its output: a canvas asked for waits behind at most the round in hand, never for the others
  // (a worker's timers can run before a message that came earlier). A canvas's own transform
  // warms the compiler as well as a sample, so it counts as a round.
  let roundsLeft = WARM_UP_ROUNDS;
  // The start (the compiler's load) is the first thing in hand.
  let roundInHand = true;
  const warmUpWhenIdle = () => {
    if (unavailable || roundInHand || roundsLeft <= 0 || waiting.size > 0) return;
    roundsLeft--;
    roundInHand = true;
    send({ type: 'warmUp' });
  };

  const giveUp = () => {
    unavailable = true;
    for (const answer of waiting.values()) answer(null);
    waiting.clear();
  };
  worker.onmessage = (event: MessageEvent<CompilerReply>) => {
    const reply = event.data;
    if (reply.type === 'unavailable') return giveUp();
    if (reply.type === 'started' || reply.type === 'warmedUp') roundInHand = false;
    else {
      const answer = waiting.get(reply.id);
      waiting.delete(reply.id);
      answer?.(reply.type === 'compiled' ? reply.compiled : null);
    }
    warmUpWhenIdle();
  };
  worker.onerror = giveUp;
  const send = (request: CompilerRequest) => worker.postMessage(request);
  send({ type: 'start', compilerUrl });

  const inWorker = (code: string): Promise<string | null> => {
    if (unavailable) return Promise.resolve(null);
    const id = ++nextId;
    roundsLeft--;
    send({ type: 'compile', id, code });
    return new Promise<string | null>((resolve) => waiting.set(id, resolve));
  };

  return {
    cached: (code) => done.get(code),
    compile(code) {
      const hit = done.get(code);
      if (hit !== undefined) return Promise.resolve(hit);
      let result = pending.get(code);
      if (!result) {
        const asked = performance.now();
        // The worker is asked at once, so that code kept nowhere does not wait for the lookup;
        // what an earlier start kept answers first when it is there (the worker's compile then
        // only warms the compiler).
        const fromWorker = inWorker(code);
        const kept = stored.get(code);
        void Promise.all([kept, fromWorker]).then(([before, compiled]) => {
          if (before === undefined && compiled !== null) stored.keep(code, compiled);
        });
        const first = Promise.race([
          kept.then((before) => before ?? fromWorker),
          fromWorker.then((compiled) => compiled ?? kept.then((before) => before ?? null)),
        ]);
        result = first.then((compiled) => {
          measureCompile(asked);
          pending.delete(code);
          if (compiled !== null) done.set(code, compiled);
          return compiled;
        });
        pending.set(code, result);
      }
      return result;
    },
  };
}

const compilers = new Map<string, CanvasCompiler | null>();

/** The page's compiler for frame pages at `frameSrc`; null where workers are not available. */
export function canvasCompilerFor(frameSrc: string): CanvasCompiler | null {
  if (!compilers.has(frameSrc)) {
    let compiler: CanvasCompiler | null = null;
    if (typeof Worker !== 'undefined') {
      try {
        const worker = new Worker(new URL('./compile.worker.ts', import.meta.url), { name: 'canvas-compiler' });
        compiler = createCanvasCompiler(worker, compilerUrlFor(frameSrc, document.baseURI));
      } catch {
        compiler = null;
      }
    }
    compilers.set(frameSrc, compiler);
  }
  return compilers.get(frameSrc) ?? null;
}

/** Compiles a component canvas ahead of its render (code in the editor, code waiting for its page). */
export function precompileCanvas(code: string, frameSrc: string = CANVAS_FRAME_URL): void {
  if (code.trim() !== '' && detectCanvasKind(code) === 'component') void canvasCompilerFor(frameSrc)?.compile(code);
}
