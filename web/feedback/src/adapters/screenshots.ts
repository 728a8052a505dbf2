// Screenshots travel as data URLs. Only raster images are accepted: an SVG stored in public
// storage runs its script when its address is opened.

export const RASTER_IMAGE_TYPES = ['image/png', 'image/jpeg', 'image/gif', 'image/webp'] as const;
export const MAX_SCREENSHOT_BYTES = 10 * 1024 * 1024;
export const MAX_SCREENSHOTS = 10;

export interface DecodedDataUrl {
  mediaType: string;
  bytes: Uint8Array;
}

const DATA_URL = /^data:([^;,]*)((?:;[^;,]*)*),/;

/** The media type of a data URL (lower case; empty when it names none), or null when not one. */
export function dataUrlMediaType(value: string): string | null {
  const match = DATA_URL.exec(value);
  return match ? match[1].trim().toLowerCase() : null;
}

/** Decoded size of a data URL without decoding it. */
export function dataUrlByteLength(value: string): number {
  const comma = value.indexOf(',');
  const payload = value.slice(comma + 1);
  if (!/;base64$/i.test(value.slice(0, comma))) return payload.length;
  const padding = payload.endsWith('==') ? 2 : payload.endsWith('=') ? 1 : 0;
  return Math.floor((payload.length * 3) / 4) - padding;
}

export function decodeDataUrl(value: string): DecodedDataUrl | null {
  const match = DATA_URL.exec(value);
  if (!match) return null;
  const payload = value.slice(match[0].length);
  try {
    if (/;base64/i.test(match[2])) {
      const binary = atob(payload.replace(/\s+/g, ''));
      const bytes = new Uint8Array(binary.length);
      for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
      return { mediaType: match[1].trim().toLowerCase(), bytes };
    }
    return { mediaType: match[1].trim().toLowerCase(), bytes: new TextEncoder().encode(decodeURIComponent(payload)) };
  } catch {
    return null;
  }
}

export function isRasterImageType(mediaType: string): boolean {
  return (RASTER_IMAGE_TYPES as readonly string[]).includes(mediaType);
}

/**
 * Why a list of screenshots cannot be sent, or null when it can. Addresses that are not data URLs
 * pass (they are stored as they are).
 */
export function screenshotProblem(screenshots: readonly string[] | undefined): string | null {
  if (!screenshots) return null;
  if (screenshots.length > MAX_SCREENSHOTS) return `At most ${MAX_SCREENSHOTS} screenshots can be sent with one report.`;
  for (const [index, shot] of screenshots.entries()) {
    if (typeof shot !== 'string') return `Screenshot ${index + 1} is not an image.`;
    const mediaType = dataUrlMediaType(shot);
    if (mediaType === null) continue;
    if (!isRasterImageType(mediaType)) return `Screenshot ${index + 1} is not a PNG, JPEG, GIF or WebP image.`;
    if (dataUrlByteLength(shot) > MAX_SCREENSHOT_BYTES) return `Screenshot ${index + 1} is larger than 10 MB.`;
  }
  return null;
}
