// The workbench's canvas compiler, in a worker of the workbench page. Every canvas gets a fresh
// frame page, and a compiler loaded there starts cold each time; this one is loaded once and
// grows warm over the session, and it runs beside the page instead of on its main thread.
// It only turns source text into JavaScript: nothing it is given is ever run here.
import { transpileWith, WARM_UP_SOURCE, type BabelLike } from '@quillo/common/pipeline/transpile';
import type { CompilerReply, CompilerRequest } from './compilerMessages';

interface CompilerScope {
  importScripts(...urls: string[]): void;
  postMessage(message: CompilerReply): void;
  onmessage: ((event: MessageEvent<CompilerRequest>) => void) | null;
  Babel?: BabelLike;
}

const scope = self as unknown as CompilerScope;
let babel: BabelLike | null = null;

function start(compilerUrl: string): void {
  try {
    scope.importScripts(compilerUrl);
    babel = scope.Babel ?? null;
  } catch {
    babel = null;
  }
  scope.postMessage(babel ? { type: 'started' } : { type: 'unavailable' });
}

function warmUp(): void {
  try {
    if (babel) transpileWith(babel, WARM_UP_SOURCE);
  } catch {
    // Only a warm-up.
  }
  scope.postMessage({ type: 'warmedUp' });
}

scope.onmessage = (event) => {
  const request = event.data;
  if (request.type === 'start') {
    start(request.compilerUrl);
    return;
  }
  if (request.type === 'warmUp') {
    warmUp();
    return;
  }
  if (!babel) {
    scope.postMessage({ type: 'failed', id: request.id });
    return;
  }
  try {
    scope.postMessage({ type: 'compiled', id: request.id, compiled: transpileWith(babel, request.code) });
  } catch {
    // The frame compiles it again and reports the error in its own words.
    scope.postMessage({ type: 'failed', id: request.id });
  }
};
