export { WorkspaceShell, RENDER_CONTAINER_ID } from './WorkspaceShell';
export type { WorkspaceShellProps } from './WorkspaceShell';
export { TIMINGS, useTimedValue } from './useTimedValue';
