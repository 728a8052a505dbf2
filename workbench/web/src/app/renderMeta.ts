import type { CanvasRecord } from '../library/canvasRecord';
import type { RenderMeta } from '../renderer/renderMeta';

/** The packaging's app name as it is (even empty); the canvas name only when there is none. */
export function renderMetaFor(record: Pick<CanvasRecord, 'id' | 'name' | 'packaging'>): RenderMeta {
  const appName = (record.packaging as { appName?: unknown } | null | undefined)?.appName;
  return {
    project: typeof appName === 'string' ? appName : record.name,
    file: record.name,
    id: record.id,
  };
}
