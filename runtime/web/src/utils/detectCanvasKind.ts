// The same kind rule as the workbench's: one source for both programs.
export { detectCanvasKind, type CanvasKind } from '@quillo/common/canvasKind';
