/**
 * Share links: the share-view page's address with the canvas's name and code in the fragment,
 * so the canvas opens in a browser with nothing installed.
 */
import { SHARE_VIEWER_BASE_URL } from '@quillo/common/settings';

export const SHARE_LINK_PAYLOAD_VERSION = 1;

export function isShareLinkEnabled(baseUrl: string = SHARE_VIEWER_BASE_URL): boolean {
  return baseUrl !== '';
}

// Below the argument-count limit of every engine, so megabytes of code never overflow the stack.
const CHUNK = 0x8000;

/** Base64url (RFC 4648 section 5) of the text's UTF-8 bytes, without padding. */
export function toBase64Url(text: string): string {
  const bytes = new TextEncoder().encode(text);
  const parts: string[] = [];
  for (let i = 0; i < bytes.length; i += CHUNK) parts.push(String.fromCharCode(...bytes.subarray(i, i + CHUNK)));
  return btoa(parts.join('')).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

export function encodeShareLinkPayload(canvas: { name: string; code: string }): string {
  return toBase64Url(JSON.stringify({ v: SHARE_LINK_PAYLOAD_VERSION, name: canvas.name, code: canvas.code }));
}

export function buildShareLink(canvas: { name: string; code: string }, baseUrl: string = SHARE_VIEWER_BASE_URL): string {
  return (baseUrl ?? '') + '#' + encodeShareLinkPayload(canvas);
}
