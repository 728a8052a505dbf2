// A picture of the page for a report: html-to-image first, html2canvas when it fails, both
// loaded on first use. The widget's own elements are left out, and text that looks like
// personal data is redacted in the picture too.
import { redactPii } from '../context/redact';

export const WIDGET_ROOT_ID = 'corvel-widget-root';
const JPEG_QUALITY = 0.85;

function pixelRatio(): number {
  return Math.min(window.devicePixelRatio || 1, 1.5);
}

/** Whether a node belongs in the picture. */
export function keepInPicture(node: Node): boolean {
  if (!(node instanceof Element)) return true;
  if (node.id === WIDGET_ROOT_ID || node.closest(`#${WIDGET_ROOT_ID}`)) return false;
  if (node.getAttribute('data-html2canvas-ignore') === 'true') return false;
  if (node instanceof HTMLLinkElement && node.rel === 'stylesheet') {
    const href = node.getAttribute('href') ?? '';
    const foreign = (href.startsWith('http') || href.startsWith('//')) && !href.includes(window.location.host);
    if (foreign && node.crossOrigin !== 'anonymous') return false;
  }
  return true;
}

/**
 * Replaces, for the time of `draw`, every text of the page that holds personal data with its
 * redacted form; puts back only what is still ours afterwards, so the page's own updates win.
 */
async function withRedactedText<T>(root: HTMLElement, draw: () => Promise<T>): Promise<T> {
  const changed: { node: Text; original: string; redacted: string }[] = [];
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode() as Text | null; node; node = walker.nextNode() as Text | null) {
    const original = node.nodeValue ?? '';
    if (!/[\d@=:]/.test(original) || !keepInPicture(node.parentElement ?? root)) continue;
    const redacted = redactPii(original);
    if (redacted !== original) changed.push({ node, original, redacted });
  }
  for (const entry of changed) entry.node.nodeValue = entry.redacted;
  try {
    return await draw();
  } finally {
    for (const entry of changed) if (entry.node.nodeValue === entry.redacted) entry.node.nodeValue = entry.original;
  }
}

async function drawWithHtmlToImage(body: HTMLElement): Promise<string> {
  const { toJpeg } = await import('html-to-image');
  return toJpeg(body, { pixelRatio: pixelRatio(), backgroundColor: '#ffffff', skipFonts: true, quality: JPEG_QUALITY, filter: keepInPicture });
}

async function drawWithHtml2Canvas(body: HTMLElement): Promise<string> {
  const { default: html2canvas } = await import('html2canvas');
  const canvas = await html2canvas(body, {
    useCORS: true,
    allowTaint: false,
    scale: pixelRatio(),
    backgroundColor: '#ffffff',
    logging: false,
    ignoreElements: (element) => !keepInPicture(element),
  });
  return canvas.toDataURL('image/jpeg', JPEG_QUALITY);
}

/** A JPEG data URL of the page, or null when neither renderer could draw it. */
export async function capturePage(): Promise<string | null> {
  const body = document.body;
  return withRedactedText(body, async () => {
    try {
      return await drawWithHtmlToImage(body);
    } catch (error) {
      console.warn('[Feedback] html-to-image failed, falling back to html2canvas:', error);
    }
    try {
      return await drawWithHtml2Canvas(body);
    } catch (error) {
      console.warn('[Feedback] Screenshot capture failed (both methods):', error);
      return null;
    }
  });
}
