import { useCallback, useEffect, useRef } from 'react';
import { precompileCanvas } from './canvasCompiler';

/** A change this large is a paste or a loaded file, not typing: compiled at once. */
const PASTE_CHARS = 64;
/** Typing is compiled once it pauses. */
export const TYPING_PAUSE_MS = 400;

const isPaste = (before: string, after: string) => Math.abs(after.length - before.length) >= PASTE_CHARS;

/**
 * Compiles the code being edited in the background, so that Run App finds it compiled and the
 * canvas shows as soon as its frame page has it. `toSave`: the code a save makes of the text
 * (the canvas runs that, imports added, not the text as typed).
 *
 * Returns the editor's change handler's part: given the new text before it is set, it asks for
 * a paste's compile at once, so the compiler starts while the page still renders the text.
 */
export function usePrecompile(code: string, toSave: (text: string) => string = (text) => text): (text: string) => void {
  // The text last compiled or waiting for its pause.
  const last = useRef('');
  const toSaveRef = useRef(toSave);
  toSaveRef.current = toSave;
  useEffect(() => {
    const before = last.current;
    if (before === code) return;
    last.current = code;
    const compile = () => precompileCanvas(toSaveRef.current(code));
    if (isPaste(before, code)) {
      compile();
      return;
    }
    const timer = setTimeout(compile, TYPING_PAUSE_MS);
    return () => clearTimeout(timer);
  }, [code]);

  return useCallback((text: string) => {
    if (!isPaste(last.current, text)) return;
    last.current = text;
    precompileCanvas(toSaveRef.current(text));
  }, []);
}
