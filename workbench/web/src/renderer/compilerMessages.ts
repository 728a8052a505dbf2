// Messages between the workbench page and its compiler worker (compile.worker.ts).

export type CompilerRequest =
  | { type: 'start'; compilerUrl: string }
  | { type: 'compile'; id: number; code: string }
  /** One warm-up transform; the page sends the next only once this one is answered. */
  | { type: 'warmUp' };

export type CompilerReply =
  | { type: 'compiled'; id: number; compiled: string }
  | { type: 'failed'; id: number }
  /** The compiler is loaded (`started`), a warm-up round is done (`warmedUp`). */
  | { type: 'started' }
  | { type: 'warmedUp' }
  /** The compiler could not be loaded: every later request fails at once. */
  | { type: 'unavailable' };
