import { useCallback, useState, type DragEvent } from 'react';
import type { CanvasStore } from '../store/useCanvasStore';
import { isDroppableFileName, unsupportedDropMessage } from './droppedFile';

export interface FileDrop {
  dragging: boolean;
  /** Handlers for the renderer area. */
  handlers: {
    onDragEnter(event: DragEvent<HTMLElement>): void;
    onDragOver(event: DragEvent<HTMLElement>): void;
    onDragLeave(event: DragEvent<HTMLElement>): void;
    onDrop(event: DragEvent<HTMLElement>): void;
  };
}

function carriesFiles(event: DragEvent<HTMLElement>): boolean {
  return Array.from(event.dataTransfer?.types ?? []).includes('Files');
}

/** A file dropped on the renderer area opens as a new canvas; inactive while the editor is open. */
export function useFileDrop(store: CanvasStore, showError: (text: string) => void, clearError: () => void): FileDrop {
  const [dragging, setDragging] = useState(false);
  const { isEditing, handleFileInputChange } = store;

  const accept = useCallback(
    (event: DragEvent<HTMLElement>) => {
      if (isEditing || !carriesFiles(event)) return;
      event.preventDefault();
      event.dataTransfer.dropEffect = 'copy';
      setDragging(true);
    },
    [isEditing],
  );

  const onDragLeave = useCallback((event: DragEvent<HTMLElement>) => {
    if (event.target === event.currentTarget) setDragging(false);
  }, []);

  const onDrop = useCallback(
    (event: DragEvent<HTMLElement>) => {
      if (isEditing) return;
      event.preventDefault();
      setDragging(false);
      const file = event.dataTransfer?.files?.[0];
      if (!file) return;
      if (!isDroppableFileName(file.name)) {
        showError(unsupportedDropMessage(file.name));
        return;
      }
      clearError();
      void handleFileInputChange({ target: { files: [file] } });
    },
    [clearError, handleFileInputChange, isEditing, showError],
  );

  return { dragging: dragging && !isEditing, handlers: { onDragEnter: accept, onDragOver: accept, onDragLeave, onDrop } };
}
