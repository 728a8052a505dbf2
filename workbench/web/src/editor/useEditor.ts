import { useCallback, useEffect, useRef, useState } from 'react';
import { TIMINGS, useTimedValue } from '../app/useTimedValue';
import { stripExtension } from '../library/canvasRecord';
import type { CanvasStore } from '../store/useCanvasStore';

export const EDITOR_MESSAGES = {
  cannotSave: 'Cannot save. Paste code to enable.',
} as const;

export interface EditorOptions {
  /** Called when the editor opens (the save toast closes) and after each save (it opens). */
  onOpened?: () => void;
  onSaved?: () => void;
}

/** The editor's own state: the two fields, the canvas being edited, the cancel arming, the notice. */
export interface EditorState {
  appName: string;
  setAppName(name: string): void;
  categoryId: string;
  setCategoryId(id: string): void;
  editingId: string | null;
  cancelArmed: boolean;
  notice: string;
  openNew(): void;
  /** The paste road: the clipboard's text, or an empty editor when it cannot be read. */
  openPaste(): Promise<void>;
  openEdit(id: string): void;
  save(fromShortcut?: boolean): void;
  cancel(): void;
}

export async function readClipboardText(): Promise<string> {
  try {
    const text = await navigator.clipboard?.readText();
    return typeof text === 'string' ? text : '';
  } catch {
    return '';
  }
}

export function useEditor(store: CanvasStore, options: EditorOptions = {}): EditorState {
  const [appName, setAppName] = useState('');
  const [categoryId, setCategoryId] = useState('');
  const [editingId, setEditingId] = useState<string | null>(null);
  const [cancelArmed, setCancelArmed, clearCancelArmed] = useTimedValue(false, TIMINGS.armingMs);
  const [notice, setNotice] = useTimedValue('', TIMINGS.editorNoticeMs);

  const latest = useRef({ store, options, appName, categoryId, editingId, cancelArmed });
  latest.current = { store, options, appName, categoryId, editingId, cancelArmed };

  const { isEditing } = store;
  useEffect(() => {
    if (isEditing) {
      latest.current.options.onOpened?.();
      return;
    }
    clearCancelArmed();
    setAppName('');
    setCategoryId('');
    setEditingId(null);
  }, [isEditing, clearCancelArmed]);

  const openNew = useCallback(() => latest.current.store.startNewFile(), []);

  const openPaste = useCallback(async () => {
    const text = await readClipboardText();
    latest.current.store.startNewFile(text);
  }, []);

  const openEdit = useCallback((id: string) => {
    const { store: st, options: op } = latest.current;
    const record = st.canvases.find((canvas) => canvas.id === id);
    if (!record) return;
    op.onOpened?.();
    setEditingId(id);
    setAppName(stripExtension(record.name));
    setCategoryId(record.categoryId ?? '');
    st.startEditCanvas(id);
  }, []);

  const save = useCallback(
    (fromShortcut = false) => {
      const { store: st, options: op, appName: name, categoryId: category, editingId: id } = latest.current;
      if (st.editCode.trim() === '') {
        if (fromShortcut) setNotice(EDITOR_MESSAGES.cannotSave);
        return;
      }
      if (id !== null) st.saveEditedCanvas(id, name, category || null);
      else st.saveNewFile(name, category || null);
      setAppName('');
      setCategoryId('');
      op.onSaved?.();
    },
    [setNotice],
  );

  const cancel = useCallback(() => {
    const { store: st, cancelArmed: armed } = latest.current;
    if (st.editCode.trim() === '' || armed) {
      clearCancelArmed();
      st.cancelNewFile();
      return;
    }
    setCancelArmed(true);
  }, [clearCancelArmed, setCancelArmed]);

  return { appName, setAppName, categoryId, setCategoryId, editingId, cancelArmed, notice, openNew, openPaste, openEdit, save, cancel };
}
