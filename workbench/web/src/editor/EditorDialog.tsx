import { useId, useRef, type KeyboardEvent } from 'react';
import cn from 'classnames';
import type { CanvasStore } from '../store/useCanvasStore';
import { usePrecompile } from '../renderer/usePrecompile';
import { CategorySelect } from '../ui/CategorySelect';
import { FOCUS_RING } from '../ui/focusRing';
import { insertTab, outdentLine, type TextEdit } from './textKeys';
import type { EditorState } from './useEditor';

export interface EditorDialogProps {
  store: CanvasStore;
  editor: EditorState;
}

const FIELD_BOX = 'h-9 w-full rounded-lg border border-edge bg-surface px-3 text-sm text-ink placeholder:text-pencil';
const FIELD = cn(FIELD_BOX, FOCUS_RING);
const LABEL = 'mb-1 block text-xs font-medium text-ink-soft';

/** The new-canvas and edit dialog, shown over the renderer area only. */
export function EditorDialog({ store, editor }: EditorDialogProps) {
  const ids = useId();
  const titleId = `${ids}-title`;
  const nameId = `${ids}-name`;
  const categoryFieldId = `${ids}-category`;
  const codeLabelId = `${ids}-code-label`;
  const saveHintId = `${ids}-save-hint`;
  const textRef = useRef<HTMLTextAreaElement>(null);
  const cancelRef = useRef<HTMLButtonElement>(null);

  const editing = editor.editingId !== null;
  const blank = store.editCode.trim() === '';
  const precompileEdit = usePrecompile(store.editCode, store.codeToSave);

  const setText = (text: string) => {
    precompileEdit(text);
    store.setEditCode(text);
    if (store.draftRestored) store.dismissDraftRestored();
  };

  const applyEdit = (edit: TextEdit) => {
    setText(edit.value);
    requestAnimationFrame(() => textRef.current?.setSelectionRange(edit.selectionStart, edit.selectionEnd));
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    const area = event.currentTarget;
    const key = event.key;
    let handled = true;
    if (key === 'Tab' && !event.shiftKey) {
      applyEdit(insertTab(area.value, area.selectionStart, area.selectionEnd));
    } else if (key === 'Tab') {
      const edit = outdentLine(area.value, area.selectionStart, area.selectionEnd);
      if (edit) applyEdit(edit);
    } else if ((event.ctrlKey || event.metaKey) && key.toLowerCase() === 's') {
      editor.save(true);
    } else if (key === 'F6') {
      cancelRef.current?.focus();
    } else if (key === 'Escape') {
      editor.cancel();
    } else {
      handled = false;
    }
    if (handled) {
      event.preventDefault();
      event.stopPropagation();
    }
  };

  return (
    <div className="absolute inset-0 z-20 flex items-center justify-center bg-ink/30 p-6">
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        className="flex max-h-full w-full max-w-2xl flex-col overflow-hidden rounded-2xl bg-surface shadow-popover"
      >
        <div className="flex items-center justify-between border-b border-edge px-6 py-4">
          <h2 id={titleId} className="text-base font-semibold text-ink">
            {editing ? 'Edit App' : 'Create New App'}
          </h2>
          {store.draftRestored && <span className="text-xs text-pencil">Draft restored</span>}
        </div>
        <div className="min-h-0 flex-1 overflow-y-auto px-6 py-4">
          <div className="grid grid-cols-1 gap-4 sm:grid-cols-2">
            <div>
              <label htmlFor={nameId} className={LABEL}>
                App Name
              </label>
              <input
                id={nameId}
                type="text"
                value={editor.appName}
                placeholder="e.g. My Fitness Tracker"
                onChange={(event) => editor.setAppName(event.target.value)}
                className={FIELD}
              />
            </div>
            <div>
              <label htmlFor={categoryFieldId} className={LABEL}>
                Category
              </label>
              <CategorySelect id={categoryFieldId} value={editor.categoryId} categories={store.categories} onChange={editor.setCategoryId} className={FIELD_BOX} />
            </div>
          </div>
          <div className="mb-1 mt-4 flex items-baseline justify-between">
            <span id={codeLabelId} className="text-xs font-medium text-ink-soft">
              Paste your code or HTML here
            </span>
            <span className="hidden text-[11px] text-pencil md:inline">Esc cancels · Ctrl+S saves · F6 exits</span>
          </div>
          <textarea
            ref={textRef}
            value={store.editCode}
            aria-labelledby={codeLabelId}
            spellCheck={false}
            placeholder="Paste what you copied from ChatGPT or Gemini, code or a full HTML page…"
            onChange={(event) => setText(event.target.value)}
            onKeyDown={onKeyDown}
            className={cn(
              'h-64 w-full resize-none rounded-lg border border-edge bg-surface p-3 font-mono text-sm leading-relaxed text-ink placeholder:text-pencil selection:bg-primary-wash',
              FOCUS_RING,
            )}
          />
          <span id={saveHintId} className="sr-only">
            Paste code to enable saving
          </span>
          <div aria-live="polite" className="sr-only">
            {editor.cancelArmed ? 'Cancel armed. Click again within three seconds to discard the draft.' : ''}
          </div>
          <div aria-live="polite" className="sr-only">
            {editor.notice}
          </div>
        </div>
        <div className="flex justify-end gap-2 border-t border-edge px-6 py-4">
          <button
            ref={cancelRef}
            type="button"
            aria-label={editor.cancelArmed ? 'Confirm discard draft' : 'Cancel new canvas'}
            onClick={editor.cancel}
            className={cn(
              'h-9 rounded-lg px-4 text-sm font-medium transition-colors',
              editor.cancelArmed ? 'bg-error text-white hover:bg-error-ink' : 'border border-edge text-ink-soft hover:bg-surface-low',
              FOCUS_RING,
            )}
          >
            {editor.cancelArmed ? 'Confirm discard' : 'Cancel'}
          </button>
          <button
            type="button"
            disabled={blank}
            aria-describedby={blank ? saveHintId : undefined}
            onClick={() => editor.save(false)}
            className={cn(
              'h-9 rounded-lg bg-primary px-4 text-sm font-semibold text-white transition-colors enabled:hover:bg-primary-hover disabled:cursor-not-allowed disabled:opacity-40',
              FOCUS_RING,
            )}
          >
            {editing ? 'Save Changes' : 'Run App'}
          </button>
        </div>
      </div>
    </div>
  );
}
