// Plain-language hints for a failed render, chosen by matching the error text. Rows key on the
// pipeline's own texts and on engine messages; where an engine message is keyed, the wording of
// both engines we meet is listed (V8: "x is not defined", JavaScriptCore: "Can't find variable: x").

export interface RenderErrorHint {
  pattern: RegExp;
  hint: string;
}

export const RENDER_ERROR_HINTS: readonly RenderErrorHint[] = [
  {
    pattern: /transpile|parse|unexpected token|unexpected end|syntax/i,
    hint: "The code couldn't be compiled \u2014 usually a syntax slip: a missing bracket, a stray character, or an incomplete copy-paste.",
  },
  {
    // Before the library row: these files were never fetched, so the connection is not the cause.
    pattern: /a file of its author's project that was not pasted/i,
    hint: "The code imports another file of the project it was written in (such as ../components/Chart or ./utils), which was not pasted. Ask your AI for the whole app as one self-contained file, or paste that file's code into this one.",
  },
  {
    pattern: /external dependency|chart\/icon librar|missing library|failed to load|script_load_failed|unable to load [^\n\r]*librar/i,
    hint: "A library this canvas needs couldn't be loaded. Check your internet connection, or the code may import a package ZOQ Apps can't fetch.",
  },
  {
    pattern: /babel|unable to load the runtime/i,
    hint: "The compiler couldn't start. Check your connection and try rendering again.",
  },
  {
    pattern: /execute the rendered component|is not defined|can['\u2019]t find variable|is not a function|cannot read|is not an object|undefined|null/i,
    hint: "The code compiled but crashed while running. It may use something that isn't defined, or call a React hook the wrong way.",
  },
];

export const DEFAULT_RENDER_ERROR_HINT =
  'Something went wrong while running this canvas. The fix request below gives your AI assistant everything it needs to repair it.';

/** The hint of the first row whose pattern occurs in the error text. */
export function renderErrorHint(error?: unknown): string {
  const text = error === undefined || error === null ? '' : String(error);
  return RENDER_ERROR_HINTS.find((row) => row.pattern.test(text))?.hint ?? DEFAULT_RENDER_ERROR_HINT;
}
