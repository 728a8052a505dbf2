export { CanvasRenderer } from './CanvasRenderer';
export { CanvasFrame } from './CanvasFrame';
export type { CanvasFrameProps } from './CanvasFrame';
export { useCanvasFrame, COPIED_FOR_MS } from './useCanvasFrame';
export type { CanvasFrameState } from './useCanvasFrame';
export { RENDER_ERROR_HINTS, DEFAULT_RENDER_ERROR_HINT, renderErrorHint } from './hints';
export { buildFixRequest } from './fixRequest';
export { CANVAS_FRAME_URL, renderMetaFor } from './renderMeta';
export type { RenderMeta } from './renderMeta';
