import { readStoredText, writeStoredText } from '../library/browserStorage';

export const SIDEBAR_COLLAPSED_KEY = 'tovik_sidebar_collapsed_v1';

/** "1" means collapsed; anything else, or unreadable storage, means expanded. */
export function readSidebarCollapsed(): boolean {
  return readStoredText(SIDEBAR_COLLAPSED_KEY) === '1';
}

export function writeSidebarCollapsed(collapsed: boolean): void {
  writeStoredText(SIDEBAR_COLLAPSED_KEY, collapsed ? '1' : '0');
}
