export {
  APP_DATA_SCHEMA,
  backupItemCount,
  canvasDataFileName,
  exportCanvasData,
  importCanvasData,
  isCanvasDataBackup,
  NOT_A_BACKUP,
  openCanvasDatabase,
  readCanvasDatabase,
} from './canvasDataBackup';
export type { CanvasDataBackup } from './canvasDataBackup';
