/**
 * The page-API client: every call the shell offers a page, as `<module>.<call>` commands over
 * the bridge. Page code uses only this module (never `window.__QUILLO__` directly). The calls,
 * their argument keys and answers are the one table in ./calls.ts; each function below sends
 * one entry of it.
 *
 * Which calls a program offers is its native allowlist; a refused call rejects with a text
 * naming the module and the call.
 */
import { invoke } from '../shell/bridge';
import { PAGE_API_CALLS, type PageApiAnswer, type PageApiArgs, type PageApiCommand } from './calls';
import type {
  FsOptions,
  MessageDialogOptions,
  OpenDialogOptions,
  SaveDialogOptions,
} from './types';

// The program's own native commands (`package_canvas`, `read_manifest`) go through here too.
export { convertFileSrc, invoke, isDesktopShell, listen } from '../shell/bridge';
export type { ShellEvent, UnlistenFn } from '../shell/bridge';
export { PAGE_API_CALLS };
export type { PageApiAnswer, PageApiArgs, PageApiCommand };
export type * from './types';

/** Sends one call of the table; its argument keys and answer type come from the entry. */
function call<C extends PageApiCommand>(command: C, args: PageApiArgs<C> = {}): Promise<PageApiAnswer<C>> {
  return invoke<PageApiAnswer<C>>(command, args as Record<string, unknown>);
}

function toBase64(bytes: Uint8Array): string {
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
}

function fromBase64(text: string): Uint8Array {
  const s = atob(text);
  const out = new Uint8Array(s.length);
  for (let i = 0; i < s.length; i++) out[i] = s.charCodeAt(i);
  return out;
}

type WriteOptions = FsOptions & { append?: boolean };
type TreeOptions = FsOptions & { recursive?: boolean };
type ReadTextFilesOptions = FsOptions & { names?: string[]; omitFields?: string[] };

export const fs = {
  readFile: async (path: string, o: FsOptions = {}) => fromBase64(await call('fs.readFile', { path, ...o })),
  readTextFile: (path: string, o: FsOptions = {}) => call('fs.readTextFile', { path, ...o }),
  /** `extensions` lower case with the dot (".zoqapp"); matched in any case. */
  readTextFiles: (path: string, extensions: string[], maxBytes: number, o: ReadTextFilesOptions = {}) =>
    call('fs.readTextFiles', { path, extensions, maxBytes, ...o }),
  writeFile: (path: string, data: Uint8Array, o: WriteOptions = {}) =>
    call('fs.writeFile', { path, data: toBase64(data), ...o }),
  writeTextFile: (path: string, contents: string, o: WriteOptions = {}) =>
    call('fs.writeTextFile', { path, contents, ...o }),
  readDir: (path: string, o: TreeOptions = {}) => call('fs.readDir', { path, ...o }),
  mkdir: (path: string, o: TreeOptions = {}) => call('fs.mkdir', { path, ...o }),
  remove: (path: string, o: TreeOptions = {}) => call('fs.remove', { path, ...o }),
  rename: (oldPath: string, newPath: string, o: FsOptions = {}) => call('fs.rename', { oldPath, newPath, ...o }),
  copyFile: (fromPath: string, toPath: string, o: FsOptions = {}) => call('fs.copyFile', { fromPath, toPath, ...o }),
  exists: (path: string, o: FsOptions = {}) => call('fs.exists', { path, ...o }),
};

export const path = {
  homeDir: () => call('path.homeDir'),
  documentDir: () => call('path.documentDir'),
  desktopDir: () => call('path.desktopDir'),
  downloadDir: () => call('path.downloadDir'),
  pictureDir: () => call('path.pictureDir'),
  audioDir: () => call('path.audioDir'),
  videoDir: () => call('path.videoDir'),
  publicDir: () => call('path.publicDir'),
  templateDir: () => call('path.templateDir'),
  configDir: () => call('path.configDir'),
  dataDir: () => call('path.dataDir'),
  localDataDir: () => call('path.localDataDir'),
  cacheDir: () => call('path.cacheDir'),
  appConfigDir: () => call('path.appConfigDir'),
  appDataDir: () => call('path.appDataDir'),
  appLocalDataDir: () => call('path.appLocalDataDir'),
  appCacheDir: () => call('path.appCacheDir'),
  appLogDir: () => call('path.appLogDir'),
  resourceDir: () => call('path.resourceDir'),
  tempDir: () => call('path.tempDir'),
  resolve: (...paths: string[]) => call('path.resolve', { paths }),
  normalize: (path: string) => call('path.normalize', { path }),
  join: (...paths: string[]) => call('path.join', { paths }),
  dirname: (path: string) => call('path.dirname', { path }),
  extname: (path: string) => call('path.extname', { path }),
  basename: (path: string, ext?: string) => call('path.basename', { path, ext }),
  isAbsolute: (path: string) => call('path.isAbsolute', { path }),
  sep: () => call('path.sep'),
};

export const dialog = {
  /** Resolves with null when the user cancels. */
  open: (options: OpenDialogOptions = {}) => call('dialog.open', { ...options }),
  /** Asks before replacing an existing file; null when the user cancels. */
  save: (options: SaveDialogOptions = {}) => call('dialog.save', { ...options }),
  message: (message: string, options: MessageDialogOptions = {}) => call('dialog.message', { message, ...options }),
  ask: (message: string, options: MessageDialogOptions = {}) => call('dialog.ask', { message, ...options }),
  confirm: (message: string, options: MessageDialogOptions = {}) => call('dialog.confirm', { message, ...options }),
};

export const event = {
  /** Delivers `payload` to every listener of `event` in the page. */
  emit: (event: string, payload?: unknown) => call('event.emit', { event, payload: payload ?? null }),
};

export const shell = {
  /** Opens a web address, mailto:/tel: link, or an absolute file or folder path with the system's default handler. */
  open: (target: string) => call('shell.open', { target }),
};

export const app = {
  getName: () => call('app.getName'),
  getVersion: () => call('app.getVersion'),
  getShellVersion: () => call('app.getShellVersion'),
};

export const appWindow = {
  scaleFactor: () => call('window.scaleFactor'),
  innerPosition: () => call('window.innerPosition'),
  outerPosition: () => call('window.outerPosition'),
  innerSize: () => call('window.innerSize'),
  outerSize: () => call('window.outerSize'),
  isFullscreen: () => call('window.isFullscreen'),
  isMinimized: () => call('window.isMinimized'),
  isMaximized: () => call('window.isMaximized'),
  isFocused: () => call('window.isFocused'),
  isDecorated: () => call('window.isDecorated'),
  isResizable: () => call('window.isResizable'),
  isMaximizable: () => call('window.isMaximizable'),
  isMinimizable: () => call('window.isMinimizable'),
  isClosable: () => call('window.isClosable'),
  isVisible: () => call('window.isVisible'),
  title: () => call('window.title'),
  currentMonitor: () => call('window.currentMonitor'),
  primaryMonitor: () => call('window.primaryMonitor'),
  availableMonitors: () => call('window.availableMonitors'),
  theme: () => call('window.theme'),
  setTitle: (title: string) => call('window.setTitle', { title }),
};

export const clipboard = {
  readText: () => call('clipboard.readText'),
  writeText: (text: string) => call('clipboard.writeText', { text }),
};

export const notification = {
  isPermissionGranted: () => call('notification.isPermissionGranted'),
  requestPermission: () => call('notification.requestPermission'),
};
