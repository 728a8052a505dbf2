import { describe, expect, it } from 'vitest';
// The same compiler build the frame loads, run in Node.
import * as Babel from '@babel/standalone';
import { formatRuntimeError } from './errors';
import { extractRequiredModules } from './modules';
import { TranspileCache, WARM_UP_SOURCE, transpileWith, type BabelLike } from './transpile';

const babel = Babel as unknown as BabelLike;

describe('transpileWith', () => {
  it('TSX: types removed, JSX to createElement, imports to require in first-use order', () => {
    const out = transpileWith(babel, `'use client';
import React, { useState } from 'react';
import { Check } from 'lucide-react';
import { Button } from '@/components/ui/button';
interface Props { label?: string }
type Mode = 'a' | 'b';
export default function App({ label = 'x' }: Props) {
  const [mode, setMode] = useState<Mode>('a');
  return <Button onClick={() => setMode('b')}><Check />{label}{mode}</Button>;
}`);
    expect(out).toMatch(/\.createElement\(/);
    expect(out).not.toMatch(/interface|: Props|<Mode>/);
    expect(out).not.toContain('use client');
    // React is used only through JSX and Check only as an element: neither import is dropped.
    expect(extractRequiredModules(out)).toEqual(['react', 'lucide-react', '@/components/ui/button']);
  });

  it('a script without import/export stays a script; a top-level return is accepted', () => {
    const out = transpileWith(babel, 'function App() { return <div/>; }\nreturn App;');
    expect(out).not.toContain('"use strict"');
    expect(out).toContain('return App');
  });

  it('syntax the engine runs natively is kept, not lowered to ES5 helpers', () => {
    const out = transpileWith(babel, `export class Store { #items: string[] = []; async load() { const { a, ...rest } = { a: 1, b: 2 }; return [...this.#items, rest?.b ?? a]; } }`);
    expect(out).toMatch(/class Store \{\s+#items = \[\];/);
    expect(out).toMatch(/async load\(\)/);
    expect(out).toMatch(/rest\?\.b \?\? a/);
    expect(out).not.toMatch(/_classCallCheck|_asyncToGenerator|_objectWithoutProperties|regenerator/);
    expect(out).toContain('exports.Store = Store');
  });

  it('a syntax error is transpile_failed with the compiler message as cause', () => {
    let caught: unknown;
    try {
      transpileWith(babel, 'export default function App() { return <div>; }');
    } catch (error) {
      caught = error;
    }
    expect((caught as { code?: string }).code).toBe('transpile_failed');
    expect(formatRuntimeError(caught)).toMatch(/^Unable to transpile the component source\.\n\n.*canvas\.tsx: Unterminated JSX contents/);
  });
});

describe('TranspileCache', () => {
  it('keeps the most recently used entries', () => {
    const cache = new TranspileCache(2);
    cache.set('a', 'A');
    cache.set('b', 'B');
    cache.get('a');
    cache.set('c', 'C');
    expect([cache.get('a'), cache.get('b'), cache.get('c')]).toEqual(['A', undefined, 'C']);
  });
});

describe('WARM_UP_SOURCE', () => {
  it('compiles', () => {
    expect(extractRequiredModules(transpileWith(babel, WARM_UP_SOURCE))).toEqual(['react', 'lucide-react']);
  });
});
