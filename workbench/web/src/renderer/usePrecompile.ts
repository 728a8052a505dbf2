import { useEffect, useRef } from 'react';
import { precompileCanvas } from './canvasCompiler';

/** A change this large is a paste or a loaded file, not typing: compiled at once. */
const PASTE_CHARS = 64;
/** Typing is compiled once it pauses. */
export const TYPING_PAUSE_MS = 400;

/**
 * Compiles the code being edited in the background, so that Run App finds it compiled and the
 * canvas shows as soon as its frame page has it. `toSave`: the code a save makes of the text
 * (the canvas runs that, imports added, not the text as typed).
 */
export function usePrecompile(code: string, toSave: (text: string) => string = (text) => text): void {
  const last = useRef('');
  const toSaveRef = useRef(toSave);
  toSaveRef.current = toSave;
  useEffect(() => {
    const before = last.current;
    last.current = code;
    const compile = () => precompileCanvas(toSaveRef.current(code));
    if (Math.abs(code.length - before.length) >= PASTE_CHARS) {
      compile();
      return;
    }
    const timer = setTimeout(compile, TYPING_PAUSE_MS);
    return () => clearTimeout(timer);
  }, [code]);
}
