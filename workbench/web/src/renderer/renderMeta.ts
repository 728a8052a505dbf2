import { FRAME_PAGE_PATH } from '@quillo/common/frame/protocol';

/**
 * What the page passes with each canvas it renders: `project` and `file` go into the render
 * load log, `id` becomes the frame's storage key.
 */
export interface RenderMeta {
  project: string;
  file: string;
  id: string;
}

/** The frame page on the canvas origin (a different origin from the workbench page). */
export const CANVAS_FRAME_URL = `quillo://canvas${FRAME_PAGE_PATH}`;

/** A canvas's meta: the packaging's app name as it is (even empty), the canvas name only when there is none. */
export function renderMetaFor(record: { id: string; name: string; packaging?: unknown }): RenderMeta {
  const appName = (record.packaging as { appName?: unknown } | null | undefined)?.appName;
  return {
    project: typeof appName === 'string' ? appName : record.name,
    file: record.name,
    id: record.id,
  };
}
