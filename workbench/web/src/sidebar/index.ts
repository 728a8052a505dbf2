export { Sidebar, WINDOWED_ABOVE } from './Sidebar';
export type { SidebarProps } from './Sidebar';
export { useSidebar } from './useSidebar';
export type { SidebarState, SidebarTab } from './useSidebar';
export { SIDEBAR_COLLAPSED_KEY, readSidebarCollapsed, writeSidebarCollapsed } from './collapsedFlag';
export { filterCanvases, searchCounter, searchQuery, deleteNeighbour } from './search';
