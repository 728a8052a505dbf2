export { appendLoadLog, clearLoadLog, getLoadLog, subscribeLoadLog, loadLogConsoleLine, LOAD_LOG_STORAGE_KEY } from './loadLog';
export type { LoadLogListener } from './loadLog';
export { isFailedEntry, normaliseEntry, LOAD_LOG_LIMIT } from './normalise';
export type { LoadLogReport, RenderLogDependency, RenderLogEntry } from './normalise';
export { LoadLogDialog } from './LoadLogDialog';
export type { LoadLogDialogProps } from './LoadLogDialog';
export { useLoadLog } from './useLoadLog';
