import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import cn from 'classnames';
import { ChevronLeft, ChevronRight } from 'lucide-react';
import { trackEvent } from '../analytics/analytics';
import type { CanvasRecord } from '../library/canvasRecord';
import { useLibraryPainted } from '../startup/startOrder';
import type { CanvasStore } from '../store/useCanvasStore';
import { FOCUS_RING } from '../ui/focusRing';
import { InlineNameField } from '../ui/InlineNameField';
import { CanvasCard } from './CanvasCard';
import { GroupHeader } from './GroupHeader';
import { listRows, rowOffsets, visibleRange, type ListRow } from './listRows';
import { deleteNeighbour, filterCanvases, searchCounter } from './search';
import { indexInBackground } from './searchIndex';
import type { SidebarState } from './useSidebar';

export interface SidebarProps {
  store: CanvasStore;
  sidebar: SidebarState;
  /** The active canvas's packaging panel; without one the tab strip is not shown. */
  packagePanel?: ReactNode;
  isBuilding?: boolean;
  /** Opens the editor on a canvas (the page shell's Edit road). */
  onEdit(id: string): void;
}

const QUIET_BUTTON = cn('rounded-md text-ink-soft transition-colors hover:bg-surface-container hover:text-primary', FOCUS_RING);

export function Sidebar({ store, sidebar, packagePanel, isBuilding = false, onEdit }: SidebarProps) {
  const { canvases, categories, activeFile, isEditing } = store;
  const searchRef = useRef<HTMLInputElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  // The sidebar's own state: a keystroke renders the sidebar, not the page around it.
  const [search, setSearch] = useState('');

  // Every record of the library indexed for search while nobody waits, after the list is painted.
  useEffect(() => void indexInBackground(canvases), [canvases]);

  const matching = useMemo(() => filterCanvases(canvases, categories, search), [canvases, categories, search]);
  const rows = useMemo(
    () => listRows(matching as CanvasRecord[], categories, sidebar.flat, sidebar.collapsedGroups),
    [matching, categories, sidebar.flat, sidebar.collapsedGroups],
  );
  const offsets = useMemo(() => rowOffsets(rows, sidebar.colourRowId), [rows, sidebar.colourRowId]);
  // The list is never taller than the window: rows for that height cover it before it is measured.
  const [view, setView] = useState(() => ({ top: 0, height: window.innerHeight || 800 }));
  // The rows just out of sight, which keep a scroll from showing a gap, wait until the list is
  // painted: the start's first frame lays out and paints only the rows in view.
  const overscan = useLibraryPainted() ? undefined : 0;

  // The latest values for the stable handlers the memoised cards receive.
  const latest = useRef({ store, sidebar, matching, rows, offsets, onEdit });
  latest.current = { store, sidebar, matching, rows, offsets, onEdit };

  const pendingFocus = useRef<string | null>(null);
  const focusCardNow = (id: string) => {
    const cards = listRef.current?.querySelectorAll<HTMLElement>('[data-card-id]') ?? [];
    const card = Array.from(cards).find((element) => element.dataset.cardId === id);
    const target = card?.querySelector<HTMLElement>('button, input, select');
    target?.focus();
    return Boolean(target);
  };
  /** Focuses a shown card's first control, scrolling the list to it first. */
  const focusCard = useCallback((id: string) => {
    if (focusCardNow(id)) return;
    const { rows: shown, offsets: at } = latest.current;
    const list = listRef.current;
    if (!at || !list) return;
    const index = shown.findIndex((row) => row.kind === 'card' && row.canvas.id === id);
    if (index < 0) return;
    pendingFocus.current = id;
    list.scrollTop = at[index];
    setView({ top: list.scrollTop, height: list.clientHeight });
  }, []);
  useLayoutEffect(() => {
    if (pendingFocus.current !== null && focusCardNow(pendingFocus.current)) pendingFocus.current = null;
  });

  // Another query shows its matches from the top: a list scrolled far down would otherwise
  // show the empty space below a shorter result.
  const shownQuery = useRef(search);
  useLayoutEffect(() => {
    if (shownQuery.current === search) return;
    shownQuery.current = search;
    const list = listRef.current;
    if (!list || list.scrollTop === 0) return;
    list.scrollTop = 0;
    setView((view) => ({ ...view, top: 0 }));
  }, [search]);

  const packageAvailable = Boolean(activeFile) && !isEditing;
  const shownTab = isBuilding ? 'package' : sidebar.tab === 'package' && packageAvailable ? 'package' : 'library';
  const listShown = !sidebar.collapsed && !(shownTab === 'package' && packagePanel !== undefined);

  useEffect(() => {
    const list = listRef.current;
    if (!listShown || !list) return;
    // A view that already covers the list is kept: a new object would render the list once more
    // for nothing (the first measure usually finds the list shorter than the window it was
    // guessed from).
    const measure = () => {
      const top = list.scrollTop;
      const height = list.clientHeight || 800;
      setView((view) => (view.top === top && view.height >= height ? view : { top, height }));
    };
    // The observer's first call comes once the list is laid out, so measuring forces no layout.
    if (typeof ResizeObserver !== 'function') {
      measure();
      return;
    }
    const observer = new ResizeObserver(measure);
    observer.observe(list);
    return () => observer.disconnect();
  }, [listShown]);

  const pressDelete = useCallback(
    (canvas: CanvasRecord) => {
      const { sidebar: s, store: st, matching: m } = latest.current;
      if (s.armedId !== canvas.id) {
        s.arm(canvas.id);
        return;
      }
      s.disarm();
      const neighbour = deleteNeighbour(m, canvas.id);
      st.deleteCanvas(canvas.id);
      s.announce(`Deleted ${canvas.name}`);
      requestAnimationFrame(() => {
        if (neighbour) focusCard(neighbour.id);
        else searchRef.current?.focus();
      });
    },
    [focusCard],
  );

  const cardHandlers = useMemo(
    () => ({
      onSelect: (id: string) => latest.current.store.selectCanvas(id),
      onEdit: (id: string) => latest.current.onEdit(id),
      onStartRename: (id: string) => latest.current.sidebar.setRenamingCanvasId(id),
      onEndRename: (id: string, name: string | null) => {
        const { store: st, sidebar: s } = latest.current;
        const trimmed = name?.trim() ?? '';
        if (trimmed !== '') st.renameCanvas(id, trimmed);
        s.setRenamingCanvasId(null);
      },
      onDuplicate: (canvas: CanvasRecord) => {
        latest.current.store.duplicateCanvas(canvas.id);
        latest.current.sidebar.announce(`Duplicated ${canvas.name}`);
      },
      onExport: (canvas: CanvasRecord) => {
        void latest.current.store.exportCanvas(canvas.id).then((written) => {
          if (written) latest.current.sidebar.announce(`Exported ${canvas.name}`);
        });
      },
      onDelete: pressDelete,
      onCategory: (id: string, categoryId: string) => latest.current.store.assignCanvasCategory(id, categoryId || null),
    }),
    [pressDelete],
  );

  const groupHandlers = useMemo(
    () => ({
      onToggle: (id: string) => latest.current.sidebar.toggleGroup(id),
      onStartRename: (id: string) => latest.current.sidebar.setRenamingCategoryId(id),
      onEndRename: (id: string, name: string | null) => {
        if (name !== null) latest.current.store.renameCategory(id, name);
        latest.current.sidebar.setRenamingCategoryId(null);
      },
      onToggleColour: (id: string) => {
        const s = latest.current.sidebar;
        s.setColourRowId(s.colourRowId === id ? null : id);
      },
      onRecolour: (id: string, tint: string) => {
        latest.current.store.recolorCategory(id, tint);
        latest.current.sidebar.setColourRowId(null);
      },
      onDelete: (id: string, name: string) => {
        latest.current.store.deleteCategory(id);
        latest.current.sidebar.announce(`Deleted category ${name}`);
      },
    }),
    [],
  );

  const onListKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const card = (event.target as HTMLElement).closest<HTMLElement>('[data-card-id]');
    if (!card) return;
    const id = card.dataset.cardId!;
    const order = shownCards(rows);
    const index = order.findIndex((canvas) => canvas.id === id);
    if (index < 0) return;
    const renaming = sidebar.renamingCanvasId === id;
    let target: CanvasRecord;
    switch (event.key) {
      case 'ArrowDown':
        target = order[(index + 1) % order.length];
        break;
      case 'ArrowUp':
        target = order[(index - 1 + order.length) % order.length];
        break;
      case 'Home':
        target = order[0];
        break;
      case 'End':
        target = order[order.length - 1];
        break;
      case 'F2':
        if (renaming) return;
        event.preventDefault();
        sidebar.setRenamingCanvasId(id);
        return;
      case 'Delete':
      case 'Backspace':
        if (renaming) return;
        event.preventDefault();
        pressDelete(order[index]);
        return;
      default:
        return;
    }
    event.preventDefault();
    focusCard(target.id);
  };

  const renderRow = (row: ListRow) => {
    switch (row.kind) {
      case 'mode':
        return (
          <button
            type="button"
            aria-pressed={sidebar.flat}
            onClick={() => sidebar.setFlat(!sidebar.flat)}
            className={cn('mb-1 h-7 rounded-md px-2 text-[11px] font-semibold uppercase tracking-wide text-pencil transition-colors hover:text-primary', FOCUS_RING)}
          >
            {sidebar.flat ? '‹ Categories' : 'All apps'}
          </button>
        );
      case 'group':
        return (
          <GroupHeader
            group={row.group}
            open={row.open}
            renaming={sidebar.renamingCategoryId === row.group.category.id}
            colourOpen={sidebar.colourRowId === row.group.category.id}
            {...groupHandlers}
          />
        );
      case 'card':
        return (
          <CanvasCard
            canvas={row.canvas}
            categories={categories}
            active={activeFile?.id === row.canvas.id}
            armed={sidebar.armedId === row.canvas.id}
            renaming={sidebar.renamingCanvasId === row.canvas.id}
            editDisabled={isEditing}
            {...cardHandlers}
          />
        );
      case 'newCategory':
        return <NewCategory store={store} sidebar={sidebar} />;
    }
  };

  const total = canvases.length;
  const counter = searchCounter(search, matching.length, total);
  let list: ReactNode;
  if (total === 0) {
    list = (
      <p className="px-2 py-4 text-sm text-ink-soft">
        Nothing saved yet. Use <span className="font-semibold">New</span> or <span className="font-semibold">Load</span> above.
      </p>
    );
  } else if (matching.length === 0) {
    list = (
      <p className="px-2 py-4 text-sm text-ink-soft">
        No matches for <span className="font-semibold">{search}</span>. Press{' '}
        <kbd className="rounded border border-edge bg-surface px-1 font-sans text-xs">Esc</kbd> to clear.
      </p>
    );
  } else {
    // Only the rows in view are mounted, each placed at its offset: a keystroke builds no card
    // out of sight, whatever the number of matches. They sit in a composited layer of their own
    // over a plain block that gives the list its height and paints nothing: when a search
    // changes the height, the engine then repaints only the cards that changed, not every tile
    // of the scrolled contents.
    const [first, last] = visibleRange(offsets, view.top, view.height, overscan);
    list = (
      <>
        <div style={{ position: 'relative', height: 0, willChange: 'transform' }}>
          {rows.slice(first, last).map((row, i) => (
            <div key={rowKey(row, first + i, sidebar.renamingCanvasId)} style={{ position: 'absolute', top: offsets[first + i], left: 0, right: 0 }}>
              {renderRow(row)}
            </div>
          ))}
        </div>
        <div style={{ height: offsets[rows.length] }} />
      </>
    );
  }

  return (
    <aside
      aria-label="Saved canvases"
      className={cn('flex h-full shrink-0 flex-col border-r border-edge bg-surface-low transition-[width] duration-150', sidebar.collapsed ? 'w-12' : 'w-72')}
    >
      <div role="status" aria-live="polite" className="sr-only">
        {sidebar.announcement}
      </div>
      {sidebar.collapsed ? (
        <button
          type="button"
          title="Expand sidebar"
          aria-label="Expand canvas sidebar"
          aria-expanded={false}
          onClick={() => sidebar.setCollapsed(false)}
          className={cn('flex h-12 w-full flex-col items-center justify-center', QUIET_BUTTON)}
        >
          <ChevronRight aria-hidden="true" size={16} />
          <span className="text-[11px] tabular-nums text-pencil">{total}</span>
        </button>
      ) : (
        <>
          <div className="flex h-12 shrink-0 items-center gap-1.5 border-b border-edge px-2">
            <h2 className="sr-only">Saved Canvases</h2>
            <input
              ref={searchRef}
              type="search"
              value={search}
              placeholder="Search projects (name, code, category)"
              aria-label="Search projects"
              onChange={(event) => setSearch(event.target.value)}
              onKeyDown={(event) => {
                if (event.key === 'Escape' && search !== '') {
                  event.preventDefault();
                  setSearch('');
                }
              }}
              className={cn('h-8 min-w-0 flex-1 rounded-lg border border-edge bg-surface px-2 text-xs text-ink placeholder:text-pencil', FOCUS_RING)}
            />
            <span aria-label={counter.label} className="shrink-0 text-[11px] tabular-nums text-pencil">
              {counter.text}
            </span>
            <button
              type="button"
              title="Collapse sidebar"
              aria-label="Collapse canvas sidebar"
              aria-expanded={true}
              onClick={() => sidebar.setCollapsed(true)}
              className={cn('p-1', QUIET_BUTTON)}
            >
              <ChevronLeft aria-hidden="true" size={16} />
            </button>
          </div>
          {packagePanel !== undefined && (
            <div role="tablist" aria-label="Sidebar view" className="mx-2 mt-2 flex shrink-0 rounded-lg bg-surface-container p-0.5">
              {(['library', 'package'] as const).map((tab) => {
                const selected = shownTab === tab;
                const disabled = tab === 'package' && !packageAvailable && !isBuilding;
                return (
                  <button
                    key={tab}
                    type="button"
                    role="tab"
                    aria-selected={selected}
                    disabled={disabled}
                    title={tab === 'package' && disabled ? 'Select a canvas to package it' : undefined}
                    onClick={() => {
                      if (tab === 'package' && shownTab !== 'package') trackEvent('packaging_opened');
                      sidebar.setTab(tab);
                    }}
                    className={cn(
                      'flex-1 rounded-md py-1 text-xs font-medium transition-colors disabled:cursor-not-allowed disabled:opacity-40',
                      selected ? 'bg-white text-ink shadow-card' : 'text-pencil enabled:hover:text-ink',
                      FOCUS_RING,
                    )}
                  >
                    {tab === 'library' ? 'Library' : 'Package'}
                  </button>
                );
              })}
            </div>
          )}
          {shownTab === 'package' && packagePanel !== undefined ? (
            <div className="min-h-0 flex-1 overflow-y-auto">{packagePanel}</div>
          ) : (
            // Contained: a change to the cards lays out and repaints the list alone, not the
            // page around it (its size comes from the sidebar, never from the cards).
            <div
              ref={listRef}
              role="listbox"
              aria-label="Saved canvases"
              onKeyDown={onListKeyDown}
              onScroll={(event) => setView({ top: event.currentTarget.scrollTop, height: event.currentTarget.clientHeight || 800 })}
              className="min-h-0 flex-1 overflow-y-auto px-2 py-2 [contain:strict]"
            >
              {list}
            </div>
          )}
        </>
      )}
    </aside>
  );
}

/** More places than the rows in view of the tallest list. */
const CARD_SLOTS = 256;

/**
 * A card row is keyed by its place in the list, not by its canvas: when a search shows other
 * canvases, each place keeps its card's elements and only their texts change, instead of every
 * card in view being taken down and built anew. A scroll keeps the rows still in view on their
 * places. The card being renamed keeps its own key, so its field and what was typed in it stay
 * when the list around it changes.
 */
function rowKey(row: ListRow, index: number, renamingCanvasId: string | null): string {
  if (row.kind !== 'card' || row.canvas.id === renamingCanvasId) return row.key;
  return `card-slot:${index % CARD_SLOTS}`;
}

/** The canvases of the card rows, in the order they are shown. */
function shownCards(rows: readonly ListRow[]): CanvasRecord[] {
  const cards: CanvasRecord[] = [];
  for (const row of rows) if (row.kind === 'card') cards.push(row.canvas);
  return cards;
}

function NewCategory({ store, sidebar }: { store: CanvasStore; sidebar: SidebarState }) {
  if (!sidebar.newCategoryOpen) {
    return (
      <button
        type="button"
        onClick={() => sidebar.setNewCategoryOpen(true)}
        className={cn('mt-2 h-9 w-full rounded-lg border border-dashed border-edge text-xs font-medium text-pencil transition-colors hover:border-primary hover:text-primary', FOCUS_RING)}
      >
        + New category
      </button>
    );
  }
  const end = (typed: string | null) => {
    const name = typed?.trim() ?? '';
    if (name !== '') {
      const category = store.addCategory(name);
      sidebar.announce(`Added category ${category.name}`);
    }
    sidebar.setNewCategoryOpen(false);
    sidebar.setNewCategoryText('');
  };
  return (
    <InlineNameField
      initial={sidebar.newCategoryText}
      placeholder="Category name"
      label="New category name"
      onChange={sidebar.setNewCategoryText}
      onEnd={end}
      className="mt-2 h-9 w-full rounded-lg border border-edge bg-surface px-2 text-xs text-ink placeholder:text-pencil"
    />
  );
}
