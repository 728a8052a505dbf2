/** Saving a canvas's code to a file the user chooses (the card's Export). */
import { trackEvent } from '../analytics/analytics';
import { sizeBucket } from '../library/canvasRecord';
import { saveTextFile } from '../platform/platform';
import type { WorkspaceModel } from './workspaceModel';

export const EXPORT_FAILED = 'Failed to export canvas:';

/** Saves the canvas's code through the save dialog; true when a file was written. */
export async function exportCanvas(model: WorkspaceModel, id: string): Promise<boolean> {
  const record = model.getState().canvases.find((canvas) => canvas.id === id);
  if (!record) return false;
  try {
    const written = await saveTextFile(record.name, record.code);
    if (written === null) return false;
    trackEvent('canvas_exported', { size: sizeBucket(record.code) });
    return true;
  } catch (error) {
    console.error(EXPORT_FAILED, error);
    return false;
  }
}
