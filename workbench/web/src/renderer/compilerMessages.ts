// Messages between the workbench page and its compiler worker (compile.worker.ts).

export type CompilerRequest = { type: 'start'; compilerUrl: string } | { type: 'compile'; id: number; code: string };

export type CompilerReply =
  | { type: 'compiled'; id: number; compiled: string }
  | { type: 'failed'; id: number }
  /** The compiler could not be loaded: every later request fails at once. */
  | { type: 'unavailable' };
