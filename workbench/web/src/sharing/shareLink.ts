/**
 * Share links: the share-view page's address with the canvas's name and code in the fragment,
 * so the canvas opens in a browser with nothing installed.
 */
import { SHARE_VIEWER_BASE_URL } from '@quillo/common/settings';

export const SHARE_LINK_PAYLOAD_VERSION = 1;

export function isShareLinkEnabled(baseUrl: string = SHARE_VIEWER_BASE_URL): boolean {
  return baseUrl !== '';
}

const ALPHABET = new TextEncoder().encode('ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_');

/**
 * Base64url (RFC 4648 section 5) of the text's UTF-8 bytes, without padding. Encoded straight
 * into a byte buffer: no string of one character per byte and no spread of huge argument
 * lists, so megabytes of code neither overflow the stack nor take long.
 */
export function toBase64Url(text: string): string {
  const bytes = new TextEncoder().encode(text);
  const out = new Uint8Array(Math.ceil((bytes.length * 4) / 3));
  let o = 0;
  let i = 0;
  for (; i + 2 < bytes.length; i += 3) {
    const n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out[o++] = ALPHABET[n >> 18];
    out[o++] = ALPHABET[(n >> 12) & 63];
    out[o++] = ALPHABET[(n >> 6) & 63];
    out[o++] = ALPHABET[n & 63];
  }
  const rest = bytes.length - i;
  if (rest > 0) {
    const n = (bytes[i] << 16) | (rest === 2 ? bytes[i + 1] << 8 : 0);
    out[o++] = ALPHABET[n >> 18];
    out[o++] = ALPHABET[(n >> 12) & 63];
    if (rest === 2) out[o++] = ALPHABET[(n >> 6) & 63];
  }
  return new TextDecoder().decode(out.subarray(0, o));
}

export function encodeShareLinkPayload(canvas: { name: string; code: string }): string {
  return toBase64Url(JSON.stringify({ v: SHARE_LINK_PAYLOAD_VERSION, name: canvas.name, code: canvas.code }));
}

export function buildShareLink(canvas: { name: string; code: string }, baseUrl: string = SHARE_VIEWER_BASE_URL): string {
  return (baseUrl ?? '') + '#' + encodeShareLinkPayload(canvas);
}
