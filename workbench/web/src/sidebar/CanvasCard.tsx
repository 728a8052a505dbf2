import { memo } from 'react';
import cn from 'classnames';
import { stripExtension, type CanvasRecord } from '../library/canvasRecord';
import type { Category } from '../library/categories';
import { CategorySelect } from '../ui/CategorySelect';
import { FOCUS_RING } from '../ui/focusRing';
import { InlineNameField } from '../ui/InlineNameField';
import { cardMetaLine } from './search';

export interface CanvasCardProps {
  canvas: CanvasRecord;
  categories: readonly Category[];
  active: boolean;
  armed: boolean;
  renaming: boolean;
  editDisabled: boolean;
  onSelect(id: string): void;
  onEdit(id: string): void;
  onStartRename(id: string): void;
  onEndRename(id: string, name: string | null): void;
  onDuplicate(canvas: CanvasRecord): void;
  onExport(canvas: CanvasRecord): void;
  onDelete(canvas: CanvasRecord): void;
  onCategory(id: string, categoryId: string): void;
}

const ACTION = cn(
  'shrink-0 rounded-md px-1 py-0.5 text-[11px] font-medium text-ink-soft transition-colors enabled:hover:bg-surface-low enabled:hover:text-primary disabled:cursor-not-allowed disabled:opacity-40',
  FOCUS_RING,
);

/** One canvas of the list: an option of the list box, found by its test id. */
export const CanvasCard = memo(function CanvasCard(props: CanvasCardProps) {
  const { canvas, categories, active, armed, renaming, editDisabled } = props;
  const name = canvas.name;
  return (
    <div
      role="option"
      aria-selected={active}
      data-testid={`canvas-card-${canvas.id}`}
      data-card-id={canvas.id}
      className={cn(
        'relative mb-1 flex h-[72px] flex-col justify-between overflow-hidden rounded-xl px-2 py-1.5 transition-colors',
        active ? 'bg-surface-container shadow-card' : 'hover:bg-surface-container/60',
      )}
    >
      {active && <span aria-hidden="true" className="absolute inset-y-0 left-0 w-[3px] bg-primary" />}
      {renaming ? (
        <InlineNameField
          initial={name}
          label={`Rename ${name}`}
          onEnd={(value) => props.onEndRename(canvas.id, value)}
          className="w-full rounded-lg border border-edge bg-surface px-2 py-1 text-sm text-ink"
        />
      ) : (
        <button
          type="button"
          title={name}
          aria-current={active ? 'true' : undefined}
          onClick={() => props.onSelect(canvas.id)}
          onDoubleClick={() => props.onStartRename(canvas.id)}
          className={cn('block w-full min-w-0 rounded-md px-1 text-left', FOCUS_RING)}
        >
          <span className={cn('block truncate text-sm', active ? 'font-semibold text-ink' : 'font-medium text-ink-soft')}>
            {stripExtension(name)}
          </span>
          <span className="block truncate text-[11px] tabular-nums text-pencil">{cardMetaLine(canvas.source, canvas.updatedAt)}</span>
        </button>
      )}
      {!renaming && (
        <div className="flex min-w-0 items-center">
          <button type="button" className={ACTION} aria-label={`Edit code for ${name}`} disabled={editDisabled} onClick={() => props.onEdit(canvas.id)}>
            Edit
          </button>
          <button type="button" className={ACTION} onClick={() => props.onStartRename(canvas.id)}>
            Rename
          </button>
          <button type="button" className={ACTION} onClick={() => props.onDuplicate(canvas)}>
            Duplicate
          </button>
          <button type="button" className={ACTION} aria-label={`Export ${name} to file`} onClick={() => props.onExport(canvas)}>
            Export
          </button>
          <span className="relative inline-flex shrink-0 flex-col">
            <button
              type="button"
              className={cn(ACTION, armed && 'font-semibold text-error enabled:hover:text-error')}
              aria-label={armed ? `Confirm delete ${name}` : `Delete ${name}`}
              onClick={() => props.onDelete(canvas)}
            >
              {armed ? 'Confirm delete' : 'Delete'}
            </button>
            {armed && <span aria-hidden="true" className="h-0.5 w-full origin-left animate-shrink-bar bg-error/40" />}
          </span>
          <CategorySelect
            label={`Category for ${name}`}
            value={canvas.categoryId ?? ''}
            categories={categories}
            onChange={(categoryId) => props.onCategory(canvas.id, categoryId)}
            className="ml-auto min-w-0 max-w-[112px] flex-1 appearance-none truncate rounded-md border border-edge bg-surface px-1 py-0.5 text-[11px] text-ink-soft"
          />
        </div>
      )}
    </div>
  );
});
