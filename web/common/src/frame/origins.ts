// Where the canvas frame page may run: only on the canvas origin, and only as the child of the
// workbench page or of a page of its own origin (the share-view page beside it). A copy of the
// frame page served anywhere else (a canvas framing it from the app host, a page of a foreign
// site) does nothing: canvas code must never run with the workbench page's origin.
import { CANVAS_ORIGIN, WORKBENCH_ORIGIN } from '../settings';

export interface FrameOrigins {
  /** The origin the frame page must have. */
  canvas: string;
  /** Origins its parent page may have. */
  parents: readonly string[];
}

export const FRAME_ORIGINS: FrameOrigins = { canvas: CANVAS_ORIGIN, parents: [WORKBENCH_ORIGIN, CANVAS_ORIGIN] };

/**
 * The origin of a location as the web view names it. Custom schemes have an opaque origin in the
 * URL standard ("null"), but the web view treats `quillo://canvas` as scheme plus host.
 */
export function originOf(location: { origin?: string; protocol: string; host: string }): string {
  if (location.origin && location.origin !== 'null') return location.origin;
  return location.host ? `${location.protocol}//${location.host}` : 'null';
}

/** The parent page's origin, as far as the browser tells it to a child of another origin. */
export function parentOriginOf(win: Window): string | null {
  if (win.parent === win) return null;
  const ancestors = (win.location as Location & { ancestorOrigins?: DOMStringList }).ancestorOrigins;
  if (ancestors && ancestors.length > 0) return ancestors[0] ?? null;
  try {
    return win.document.referrer ? originOf(new URL(win.document.referrer)) : null;
  } catch {
    return null;
  }
}

/** Why the frame page refuses to run here, or null when it may. */
export function frameRefusal(ownOrigin: string, parentOrigin: string | null, origins: FrameOrigins = FRAME_ORIGINS): string | null {
  if (ownOrigin !== origins.canvas) return `The canvas frame runs only on ${origins.canvas}, not on ${ownOrigin}.`;
  if (parentOrigin === null) return 'The canvas frame runs only inside the workbench page.';
  if (!origins.parents.includes(parentOrigin)) return `The canvas frame does not run inside a page of ${parentOrigin}.`;
  return null;
}

/** True when a message comes from an origin that may host the frame. */
export function isHostOrigin(origin: string, origins: FrameOrigins = FRAME_ORIGINS): boolean {
  return origins.parents.includes(origin);
}
