// JSX/TSX to CommonJS with the in-page compiler (Babel standalone).
import { ComponentExecutionError, MESSAGES } from './errors';
import { stripClientDirectives } from './modules';

export interface BabelLike {
  transform(code: string, options: Record<string, unknown>): { code?: string | null };
}

// Presets apply last to first: types go first, then JSX becomes React.createElement, and "env"
// turns import/export into the require/exports form that module extraction and execution read.
// "env" aims at the oldest engine that runs a canvas (WebKitGTK 2.36, Safari 15's): without a
// target it lowers every newer syntax to ES5, which takes half the compile and makes slower code
// of classes, spreads and async functions that the engine runs natively.
export const TRANSPILE_OPTIONS: Readonly<Record<string, unknown>> = Object.freeze({
  presets: ['react', ['env', { targets: { safari: '15' } }], ['typescript', { isTSX: true, allExtensions: true, allowDeclareFields: true }]],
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
 * A small component touching the syntax canvases use (TSX types, generics, imports, JSX,
 * destructuring, async functions, classes, optional chaining). Compiling it once after the
 * compiler loads compiles the compiler's own code paths, which makes the first real transform
 * several times faster.
 */
export const WARM_UP_SOURCE = `'use client';
import React, { useEffect, useState } from 'react';
import { Star } from 'lucide-react';
interface Item { id: number; label?: string }
type Mode = 'a' | 'b';
class Store<T> { private items: T[] = []; add(item: T) { this.items = [...this.items, item]; return this.items.length; } }
async function load(url: string): Promise<Item[]> { const r = await fetch(url); return (await r.json())?.items ?? []; }
export default function App({ title = 'x', ...rest }: { title?: string; [k: string]: unknown }) {
  const [items, setItems] = useState<Item[]>([]);
  const [mode] = useState<Mode>('a');
  useEffect(() => { load('/x').then(setItems).catch(() => {}); }, []);
  const store = new Store<Item>();
  return (
    <div className={\`p-2 \${mode}\`} {...rest}>
      <h1>{title}</h1><Star />
      {items.map(({ id, label }) => <p key={id} onClick={() => store.add({ id })}>{label ?? id}</p>)}
    </div>
  );
}`;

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
