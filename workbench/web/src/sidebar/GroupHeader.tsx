import { memo } from 'react';
import cn from 'classnames';
import { ChevronDown } from 'lucide-react';
import { CATEGORY_TINTS, UNCATEGORIZED_ID, tintStyle, type CanvasGroup } from '../library/categories';
import type { CanvasRecord } from '../library/canvasRecord';
import { FOCUS_RING } from '../ui/focusRing';
import { InlineNameField } from '../ui/InlineNameField';

export interface GroupHeaderProps {
  group: CanvasGroup<CanvasRecord>;
  open: boolean;
  renaming: boolean;
  colourOpen: boolean;
  onToggle(id: string): void;
  onStartRename(id: string): void;
  onEndRename(id: string, name: string | null): void;
  onToggleColour(id: string): void;
  onRecolour(id: string, tint: string): void;
  onDelete(id: string, name: string): void;
}

const SMALL = cn('rounded-md px-1 text-[11px] font-medium text-ink-soft transition-colors hover:text-primary', FOCUS_RING);

/** A category's header in the list; memoised like the cards, so a keystroke that keeps the groups renders none. */
export const GroupHeader = memo(function GroupHeader({ group, open, renaming, colourOpen, ...on }: GroupHeaderProps) {
  const { category } = group;
  const real = category.id !== UNCATEGORIZED_ID;
  const name = category.name;
  return (
    <div>
      <div className="flex h-9 items-center gap-1 px-1">
        <button
          type="button"
          aria-expanded={open}
          onClick={() => on.onToggle(category.id)}
          className={cn('flex min-w-0 flex-1 items-center gap-1.5 rounded-md px-1 py-1 text-left', FOCUS_RING)}
        >
          <ChevronDown aria-hidden="true" size={12} className={cn('shrink-0 text-pencil transition-transform', open && 'rotate-180')} />
          {category.tint !== null && <span aria-hidden="true" className={cn('h-2 w-2 shrink-0 rounded-full', tintStyle(category.tint).dot)} />}
          {!renaming && (
            <span
              className="truncate text-[11px] font-semibold uppercase tracking-wide text-ink-soft"
              onDoubleClick={real ? () => on.onStartRename(category.id) : undefined}
            >
              {name}
            </span>
          )}
          {!renaming && <span className="text-[11px] tabular-nums text-pencil">{group.canvases.length}</span>}
        </button>
        {renaming && (
          <InlineNameField
            initial={name}
            label={`Rename ${name}`}
            onEnd={(value) => on.onEndRename(category.id, value)}
            className="min-w-0 flex-1 rounded-md border border-edge bg-surface px-1.5 py-0.5 text-xs text-ink"
          />
        )}
        {real && !renaming && (
          <>
            <button type="button" aria-label={`Recolour ${name}`} aria-expanded={colourOpen} onClick={() => on.onToggleColour(category.id)} className={cn('rounded-full p-1', FOCUS_RING)}>
              <span aria-hidden="true" className={cn('block h-3 w-3 rounded-full', tintStyle(category.tint).dot)} />
            </button>
            <button type="button" aria-label={`Rename ${name}`} onClick={() => on.onStartRename(category.id)} className={SMALL}>
              Edit
            </button>
            <button type="button" aria-label={`Delete category ${name}`} onClick={() => on.onDelete(category.id, name)} className={SMALL}>
              ×
            </button>
          </>
        )}
      </div>
      {real && colourOpen && (
        <div role="group" aria-label={`Colour for ${name}`} className="flex h-7 items-center gap-2 pl-7">
          {CATEGORY_TINTS.map((tint) => (
            <button
              key={tint.key}
              type="button"
              aria-label={`Set ${name} colour to ${tint.key}`}
              onClick={() => on.onRecolour(category.id, tint.key)}
              className={cn('h-4 w-4 rounded-full border border-edge', tint.dot, FOCUS_RING)}
            />
          ))}
        </div>
      )}
    </div>
  );
});
