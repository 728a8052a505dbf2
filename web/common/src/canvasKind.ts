// Decides whether a canvas is a whole HTML page or one React component. Shared by the
// workbench page and the packaged-app runtime, so both read a canvas the same way.

import type { CanvasKind } from './frame/protocol';

export type { CanvasKind };

export const HTML_DOCUMENT_START = /^(?:<!doctype\s+html|<html[\s>]|<head[\s>]|<body[\s>])/i;

export const COMPONENT_SIGNALS: readonly RegExp[] = [
  /\bexport\s+default\b/,
  /\bexport\s+(?:const|function|class)\b/,
  /^\s*import\s+[\s\S]*?from\s+["']/m,
  /\bReact\.createElement\b/,
  /\buseState\s*\(/,
];

export const HTML_FRAGMENT_START =
  /^<\s*(style|script|link|meta|title|div|main|section|article|header|footer|nav|h1|h2|p|ul|ol|table|form|button|canvas|svg)\b/i;

export const SCRIPT_SIGNALS = /=>|\bfunction\b|className=/;

// One comment and the white space after it; applied repeatedly to strip a leading run.
const LEADING_HTML_COMMENT = /^<!--[\s\S]*?-->\s*/;

// Script and style elements of a fragment (one left open runs to the end of the text): what is
// written inside them is the page's own script or style, not a sign of a component.
const SCRIPT_AND_STYLE_ELEMENTS = /<(script|style)\b[^>]*>[\s\S]*?(?:<\/\1\s*>|$)/gi;

/** The text outside `<script>` and `<style>` elements. */
export function outsideScriptAndStyle(text: string): string {
  return text.replace(SCRIPT_AND_STYLE_ELEMENTS, ' ');
}

export function detectCanvasKind(code?: string | null): CanvasKind {
  let text = String(code ?? '');
  if (text.charCodeAt(0) === 0xfeff) text = text.slice(1);
  text = text.trimStart();
  if (text === '') return 'component';

  for (let m = LEADING_HTML_COMMENT.exec(text); m; m = LEADING_HTML_COMMENT.exec(text)) {
    text = text.slice(m[0].length);
  }

  if (HTML_DOCUMENT_START.test(text)) return 'html';
  // A fragment's inline scripts (arrows, functions, even exports) are the page's own.
  const fragment = text.startsWith('<') && HTML_FRAGMENT_START.test(text);
  const probe = fragment ? outsideScriptAndStyle(text) : text;
  if (COMPONENT_SIGNALS.some((signal) => signal.test(probe))) return 'component';
  if (fragment && !SCRIPT_SIGNALS.test(probe)) return 'html';
  return 'component';
}
