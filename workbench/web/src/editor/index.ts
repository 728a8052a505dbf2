export { EditorDialog } from './EditorDialog';
export { useEditor, readClipboardText, EDITOR_MESSAGES } from './useEditor';
export type { EditorState, EditorOptions } from './useEditor';
export { useFileDrop } from './useFileDrop';
export { DROP_EXTENSIONS, isDroppableFileName, unsupportedDropMessage } from './droppedFile';
export { insertTab, outdentLine } from './textKeys';
