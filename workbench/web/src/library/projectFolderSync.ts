/** Keeps the project folder in step with the store's library (filled in below). */
import type { CanvasRecord } from './canvasRecord';
import type { Category } from './categories';

export interface LibrarySnapshot {
  canvases: CanvasRecord[];
  categories: Category[];
  activeId: string | null;
}

export interface ProjectSync {
  noteChange(previous: readonly CanvasRecord[], next: readonly CanvasRecord[]): void;
  requestPass(canvases: readonly CanvasRecord[], categories: readonly Category[]): void;
  start(current: () => LibrarySnapshot): Promise<LibrarySnapshot | null>;
}

export function createProjectSync(): ProjectSync {
  return {
    noteChange() {},
    requestPass() {},
    start: async () => null,
  };
}
