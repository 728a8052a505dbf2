// JSX/TSX to CommonJS with the in-page compiler (Babel standalone).
import { ComponentExecutionError, MESSAGES } from './errors';
import { stripClientDirectives } from './modules';

export interface BabelLike {
  transform(code: string, options: Record<string, unknown>): { code?: string | null };
}

// Presets apply last to first: types go first, then JSX becomes React.createElement, and "env"
// turns import/export into the require/exports form that module extraction and execution read.
export const TRANSPILE_OPTIONS: Readonly<Record<string, unknown>> = Object.freeze({
  presets: ['react', 'env', ['typescript', { isTSX: true, allExtensions: true, allowDeclareFields: true }]],
  parserOpts: { allowReturnOutsideFunction: true },
  sourceType: 'unambiguous',
  filename: 'canvas.tsx',
});

export function transpileWith(babel: BabelLike, code: string): string {
  try {
    return babel.transform(stripClientDirectives(code), { ...TRANSPILE_OPTIONS }).code ?? '';
  } catch (error) {
    throw new ComponentExecutionError(MESSAGES.transpileFailed, { code: 'transpile_failed', cause: error });
  }
}

/**
 * Transpiled output by source text. A re-render of the same code (another canvas, a `reset`, a
 * code change undone) skips the compiler, which takes tens of milliseconds on a long component.
 */
export class TranspileCache {
  private readonly entries = new Map<string, string>();

  constructor(private readonly capacity = 64) {}

  get(code: string): string | undefined {
    const hit = this.entries.get(code);
    if (hit !== undefined) {
      this.entries.delete(code);
      this.entries.set(code, hit);
    }
    return hit;
  }

  set(code: string, transpiled: string): void {
    this.entries.delete(code);
    this.entries.set(code, transpiled);
    while (this.entries.size > this.capacity) {
      this.entries.delete(this.entries.keys().next().value as string);
    }
  }
}
