import { renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { precompileCanvas } from './canvasCompiler';
import { TYPING_PAUSE_MS, usePrecompile } from './usePrecompile';

vi.mock('./canvasCompiler', () => ({ precompileCanvas: vi.fn() }));
const precompiled = vi.mocked(precompileCanvas);

afterEach(() => {
  precompiled.mockClear();
  vi.useRealTimers();
});

const PASTED = `export default function App() { return <p>${'x'.repeat(80)}</p>; }`;
const toSave = (text: string) => `import React from 'react';\n${text}`;

describe('usePrecompile', () => {
  it('compiles a paste at once, as the save will store it', () => {
    const { rerender } = renderHook(({ code }) => usePrecompile(code, toSave), { initialProps: { code: '' } });
    rerender({ code: PASTED });
    expect(precompiled.mock.calls.map(([code]) => code)).toEqual([toSave(PASTED)]);
  });

  it("compiles a paste from the change handler once, before the text is rendered", () => {
    const { result, rerender } = renderHook(({ code }) => usePrecompile(code, toSave), { initialProps: { code: '' } });
    result.current(PASTED);
    expect(precompiled.mock.calls.map(([code]) => code)).toEqual([toSave(PASTED)]);
    rerender({ code: PASTED });
    expect(precompiled).toHaveBeenCalledTimes(1);
  });

  it('leaves typing in the change handler to the pause', () => {
    const { result } = renderHook(({ code }) => usePrecompile(code, toSave), { initialProps: { code: PASTED } });
    precompiled.mockClear();
    result.current(`${PASTED} `);
    expect(precompiled).not.toHaveBeenCalled();
  });

  it('compiles typing once it pauses, as the save will store it', () => {
    vi.useFakeTimers();
    const { rerender } = renderHook(({ code }) => usePrecompile(code, toSave), { initialProps: { code: PASTED } });
    precompiled.mockClear();
    rerender({ code: `${PASTED} ` });
    rerender({ code: `${PASTED}  ` });
    expect(precompiled).not.toHaveBeenCalled();
    vi.advanceTimersByTime(TYPING_PAUSE_MS);
    expect(precompiled.mock.calls.map(([code]) => code)).toEqual([toSave(`${PASTED}  `)]);
  });
});
