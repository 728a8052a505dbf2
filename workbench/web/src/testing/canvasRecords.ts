// Canvas records for tests: every field set, times fixed, code named after the canvas.
import type { CanvasRecord } from '../library/canvasRecord';
import { defaultPackaging } from '../packaging/packagingSettings';

/** A stored record; its creation second comes from the id's length, so ids of one length tie. */
export function testRecord(id: string, name: string, extra: Partial<CanvasRecord> = {}): CanvasRecord {
  return {
    id,
    name,
    code: `code of ${name}`,
    createdAt: `2026-01-01T00:00:0${id.length % 10}.000Z`,
    updatedAt: '2026-01-02T00:00:00.000Z',
    source: 'paste',
    packaging: defaultPackaging(name),
    categoryId: null,
    ...extra,
  };
}
