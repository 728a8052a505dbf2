import { useEffect, useRef } from 'react';
import { precompileCanvas } from './canvasCompiler';

/** A change this large is a paste or a loaded file, not typing: compiled at once. */
const PASTE_CHARS = 64;
/** Typing is compiled once it pauses. */
export const TYPING_PAUSE_MS = 400;

/**
 * Compiles the code being edited in the background, so that Run App finds it compiled and the
 * canvas shows as soon as its frame page has it.
 */
export function usePrecompile(code: string): void {
  const last = useRef('');
  useEffect(() => {
    const before = last.current;
    last.current = code;
    if (Math.abs(code.length - before.length) >= PASTE_CHARS) {
      precompileCanvas(code);
      return;
    }
    const timer = setTimeout(() => precompileCanvas(code), TYPING_PAUSE_MS);
    return () => clearTimeout(timer);
  }, [code]);
}
