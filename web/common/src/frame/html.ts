// The HTML path's pure parts: the frame's own kind test and the nested document's markup.
import { hostBackedShimMarkup, storageShimMarkup } from '../storage/index';
import type { StorageItem } from './protocol';

/**
 * True when the code, with leading white space removed, begins with an HTML doctype or an
 * `<html` start tag. Used only when a render names no kind.
 */
export function looksLikeHtmlDocument(code: string): boolean {
  return /^(?:<!doctype\s+html|<html[\s>])/i.test(code.trimStart());
}

// What may precede the doctype without the parser leaving standards mode: a byte-order mark,
// white space and comments.
const LEADING_DOCTYPE = /^\uFEFF?(?:\s|<!--[\s\S]*?-->)*<!doctype[^>]*>/i;

/**
 * The nested frame's `srcdoc`: the storage shim first, so the page's own first script already
 * sees its storage. A doctype stays in front of the shim: markup before it would put the page
 * in quirks mode. With `hostItems` (the host keeps the canvas's data) the shim starts from those
 * entries and talks to the frame page; without, it uses the document's own storage.
 */
export function htmlCanvasSrcdoc(html: string, storagePrefix: string | null, storageKey: string, hostItems: StorageItem[] | null = null): string {
  if (!storagePrefix) return html;
  const shim = hostItems
    ? hostBackedShimMarkup({ prefix: storagePrefix, namespace: storageKey, items: hostItems })
    : storageShimMarkup(storagePrefix, storageKey);
  const doctype = LEADING_DOCTYPE.exec(html);
  if (!doctype) return shim + html;
  return doctype[0] + shim + html.slice(doctype[0].length);
}
