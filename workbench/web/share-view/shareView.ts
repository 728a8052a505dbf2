// The share-view page's script (inlined into share-view/index.html by the build): reads the
// canvas from the address's fragment and has the canvas frame page beside it render it.
import { COMPONENT_SIGNALS, HTML_DOCUMENT_START, HTML_FRAGMENT_START, SCRIPT_SIGNALS, type CanvasKind } from '@quillo/common/canvasKind';
import { frameTargetOrigin, postToFrame, readFrameToHostMessage } from '@quillo/common/frame/protocol';
import { MAKER_WEB_ADDRESS } from '@quillo/common/settings';

export const INVALID_LINK_TEXT = 'This link does not contain a valid canvas.';
export const FRAME_PAGE = '../canvas-runtime/index.html';

export interface LinkedCanvas {
  name: string | null;
  code: string;
}

// Value of each base64url character, -1 for any other.
const SEXTETS = new Int8Array(128).fill(-1);
'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_'.split('').forEach((c, i) => (SEXTETS[c.charCodeAt(0)] = i));

/**
 * The bytes of a base64url text without padding, or null for anything else (other characters,
 * padding, a length no encoder writes). Decoded straight into a byte buffer, so a link of many
 * megabytes costs no more than reading it.
 */
export function fromB64Url(text: string): Uint8Array | null {
  if (text.length % 4 === 1) return null;
  const bytes = new Uint8Array(Math.floor((text.length * 3) / 4));
  let out = 0;
  let bits = 0;
  let count = 0;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    const value = code < 128 ? SEXTETS[code] : -1;
    if (value < 0) return null;
    bits = (bits << 6) | value;
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes[out++] = (bits >> count) & 0xff;
    }
  }
  return bytes;
}

/**
 * The canvas of a link's fragment (with or without its "#"), or null. UTF-8 is decoded strictly:
 * an altered link is refused rather than rendered with replacement characters.
 */
export function decodeFragment(fragment: string): LinkedCanvas | null {
  const payload = fragment.startsWith('#') ? fragment.slice(1) : fragment;
  if (payload === '') return null;
  const bytes = fromB64Url(payload);
  if (!bytes) return null;
  let value: unknown;
  try {
    value = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(bytes));
  } catch {
    return null;
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const { code, name } = value as Record<string, unknown>;
  if (typeof code !== 'string') return null;
  return { code, name: typeof name === 'string' ? name : null };
}

const LEADING_HTML_COMMENT = /^<!--[\s\S]*?-->\s*/;

/**
 * The workbench's kind detection without its last two component signals (a call of
 * `React.createElement`, `useState(`): a page that starts with a listed tag and uses one of
 * them is HTML here.
 */
export function kindOf(code: string): CanvasKind {
  let text = code.replace(/^[\s\uFEFF]+/, '');
  for (let m = LEADING_HTML_COMMENT.exec(text); m; m = LEADING_HTML_COMMENT.exec(text)) text = text.slice(m[0].length);
  if (HTML_DOCUMENT_START.test(text)) return 'html';
  if (COMPONENT_SIGNALS.slice(0, 3).some((signal) => signal.test(text))) return 'component';
  if (text.startsWith('<') && HTML_FRAGMENT_START.test(text) && !SCRIPT_SIGNALS.test(text)) return 'html';
  return 'component';
}

/** The page title: the name's stem, or "Shared canvas", then " · ZOQ Apps". */
export function pageTitle(name: string | null): string {
  return `${name === null ? 'Shared canvas' : name.replace(/\.[^.]*$/, '')} · ZOQ Apps`;
}

export function startShareView(doc: Document = document): void {
  const win = doc.defaultView ?? window;
  const message = doc.getElementById('msg');
  const frame = doc.getElementById('frame') as HTMLIFrameElement | null;
  const footer = doc.getElementById('footer');
  if (footer instanceof HTMLAnchorElement) {
    footer.textContent = `Made with ZOQ Apps by ${MAKER_WEB_ADDRESS}`;
    footer.href = `https://${MAKER_WEB_ADDRESS}/`;
  }
  if (!message || !frame) return;

  const canvas = decodeFragment(win.location.hash);
  if (!canvas) {
    message.textContent = INVALID_LINK_TEXT;
    return;
  }
  doc.title = pageTitle(canvas.name);

  const targetOrigin = frameTargetOrigin(FRAME_PAGE, win.location.href);
  win.addEventListener('message', (event) => {
    if (event.source === null || event.source !== frame.contentWindow) return;
    if (readFrameToHostMessage(event.data)?.type !== 'ready') return;
    // No storage key: the frame keeps the canvas under its "shared" namespace.
    postToFrame(frame.contentWindow, { type: 'render', code: canvas.code, kind: kindOf(canvas.code) }, targetOrigin);
    message.hidden = true;
    frame.hidden = false;
  });
  // Only now, so the frame's `ready` cannot come before the listener.
  frame.src = FRAME_PAGE;
}
