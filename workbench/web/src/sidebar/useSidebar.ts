import { useCallback, useEffect, useRef, useState } from 'react';
import { TIMINGS, useTimedValue } from '../app/useTimedValue';
import { readSidebarCollapsed, writeSidebarCollapsed } from './collapsedFlag';

export type SidebarTab = 'library' | 'package';

/**
 * The sidebar's page-lifetime state; only the collapsed flag is stored. The search text is the
 * sidebar's own (`Sidebar`), so that a keystroke renders the sidebar and not the whole page.
 */
export interface SidebarState {
  collapsed: boolean;
  setCollapsed(collapsed: boolean): void;
  tab: SidebarTab;
  setTab(tab: SidebarTab): void;
  flat: boolean;
  setFlat(flat: boolean): void;
  collapsedGroups: ReadonlySet<string>;
  toggleGroup(id: string): void;
  renamingCategoryId: string | null;
  setRenamingCategoryId(id: string | null): void;
  colourRowId: string | null;
  setColourRowId(id: string | null): void;
  newCategoryOpen: boolean;
  setNewCategoryOpen(open: boolean): void;
  newCategoryText: string;
  setNewCategoryText(text: string): void;
  renamingCanvasId: string | null;
  setRenamingCanvasId(id: string | null): void;
  armedId: string | null;
  /** Arms the canvas for deletion (disarming any other) and restarts the 3-second timer. */
  arm(id: string): void;
  disarm(): void;
  announcement: string;
  announce(text: string): void;
}

export function useSidebar(activeId: string | null): SidebarState {
  const [collapsed, setCollapsedState] = useState(readSidebarCollapsed);
  const [tab, setTab] = useState<SidebarTab>('library');
  const [flat, setFlat] = useState(false);
  const [collapsedGroups, setCollapsedGroups] = useState<ReadonlySet<string>>(() => new Set());
  const [renamingCategoryId, setRenamingCategoryId] = useState<string | null>(null);
  const [colourRowId, setColourRowId] = useState<string | null>(null);
  const [newCategoryOpen, setNewCategoryOpen] = useState(false);
  const [newCategoryText, setNewCategoryText] = useState('');
  const [renamingCanvasId, setRenamingCanvasId] = useState<string | null>(null);
  const [armedId, setArmed, disarm] = useTimedValue<string | null>(null, TIMINGS.armingMs);
  const [announcement, announce] = useTimedValue('', TIMINGS.announcementMs);

  const setCollapsed = useCallback((next: boolean) => {
    setCollapsedState(next);
    writeSidebarCollapsed(next);
  }, []);

  const toggleGroup = useCallback((id: string) => {
    setCollapsedGroups((groups) => {
      const next = new Set(groups);
      if (!next.delete(id)) next.add(id);
      return next;
    });
  }, []);

  // Back to the library whenever another canvas becomes active (not on the first render).
  const shownActive = useRef(activeId);
  useEffect(() => {
    if (shownActive.current === activeId) return;
    shownActive.current = activeId;
    setTab('library');
  }, [activeId]);

  return {
    collapsed,
    setCollapsed,
    tab,
    setTab,
    flat,
    setFlat,
    collapsedGroups,
    toggleGroup,
    renamingCategoryId,
    setRenamingCategoryId,
    colourRowId,
    setColourRowId,
    newCategoryOpen,
    setNewCategoryOpen,
    newCategoryText,
    setNewCategoryText,
    renamingCanvasId,
    setRenamingCanvasId,
    armedId,
    arm: setArmed,
    disarm,
    announcement,
    announce,
  };
}
