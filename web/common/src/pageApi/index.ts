/**
 * The page-API client: every call the shell offers a page, as `<module>.<call>` commands over
 * the bridge. Page code uses only this module (never `window.__QUILLO__` directly), so the
 * table below is the whole contract with the native side (shell/src/page_api/).
 *
 * Which calls a program offers is its native allowlist; a refused call rejects with a text
 * naming the module and the call.
 */
import { invoke } from '../shell/bridge';

export { convertFileSrc, isDesktopShell, listen } from '../shell/bridge';
export type { ShellEvent, UnlistenFn } from '../shell/bridge';

/** Known folders a relative path may be resolved against. */
export type BaseDirectory =
  | 'home'
  | 'document'
  | 'desktop'
  | 'download'
  | 'picture'
  | 'audio'
  | 'video'
  | 'public'
  | 'template'
  | 'config'
  | 'data'
  | 'localData'
  | 'cache'
  | 'appConfig'
  | 'appData'
  | 'appLocalData'
  | 'appCache'
  | 'appLog'
  | 'resource'
  | 'temp';

export interface FsOptions {
  baseDir?: BaseDirectory;
}

export interface DirEntry {
  name: string;
  isDirectory: boolean;
  isFile: boolean;
  isSymlink: boolean;
  /** Present for folders when read recursively. */
  children?: DirEntry[];
}

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  filters?: DialogFilter[];
  multiple?: boolean;
  directory?: boolean;
  defaultPath?: string;
}

export interface SaveDialogOptions {
  title?: string;
  filters?: DialogFilter[];
  defaultPath?: string;
}

export interface MessageDialogOptions {
  title?: string;
  kind?: 'info' | 'warning' | 'error';
  okLabel?: string;
  cancelLabel?: string;
}

export interface Position {
  x: number;
  y: number;
}
export interface Size {
  width: number;
  height: number;
}
export interface Monitor {
  name: string | null;
  position: Position;
  size: Size;
  scaleFactor: number;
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

export const fs = {
  readFile: async (path: string, o: FsOptions = {}) => fromBase64(await invoke<string>('fs.readFile', { path, ...o })),
  readTextFile: (path: string, o: FsOptions = {}) => invoke<string>('fs.readTextFile', { path, ...o }),
  writeFile: (path: string, data: Uint8Array, o: FsOptions & { append?: boolean } = {}) =>
    invoke<null>('fs.writeFile', { path, data: toBase64(data), ...o }),
  writeTextFile: (path: string, contents: string, o: FsOptions & { append?: boolean } = {}) =>
    invoke<null>('fs.writeTextFile', { path, contents, ...o }),
  readDir: (path: string, o: FsOptions & { recursive?: boolean } = {}) => invoke<DirEntry[]>('fs.readDir', { path, ...o }),
  mkdir: (path: string, o: FsOptions & { recursive?: boolean } = {}) => invoke<null>('fs.mkdir', { path, ...o }),
  remove: (path: string, o: FsOptions & { recursive?: boolean } = {}) => invoke<null>('fs.remove', { path, ...o }),
  rename: (oldPath: string, newPath: string, o: FsOptions = {}) => invoke<null>('fs.rename', { oldPath, newPath, ...o }),
  copyFile: (fromPath: string, toPath: string, o: FsOptions = {}) => invoke<null>('fs.copyFile', { fromPath, toPath, ...o }),
  exists: (path: string, o: FsOptions = {}) => invoke<boolean>('fs.exists', { path, ...o }),
};

const dir = (name: string) => () => invoke<string>(`path.${name}`);

export const path = {
  homeDir: dir('homeDir'),
  documentDir: dir('documentDir'),
  desktopDir: dir('desktopDir'),
  downloadDir: dir('downloadDir'),
  pictureDir: dir('pictureDir'),
  audioDir: dir('audioDir'),
  videoDir: dir('videoDir'),
  publicDir: dir('publicDir'),
  templateDir: dir('templateDir'),
  configDir: dir('configDir'),
  dataDir: dir('dataDir'),
  localDataDir: dir('localDataDir'),
  cacheDir: dir('cacheDir'),
  appConfigDir: dir('appConfigDir'),
  appDataDir: dir('appDataDir'),
  appLocalDataDir: dir('appLocalDataDir'),
  appCacheDir: dir('appCacheDir'),
  appLogDir: dir('appLogDir'),
  resourceDir: dir('resourceDir'),
  tempDir: dir('tempDir'),
  resolve: (...paths: string[]) => invoke<string>('path.resolve', { paths }),
  normalize: (path: string) => invoke<string>('path.normalize', { path }),
  join: (...paths: string[]) => invoke<string>('path.join', { paths }),
  dirname: (path: string) => invoke<string>('path.dirname', { path }),
  extname: (path: string) => invoke<string>('path.extname', { path }),
  basename: (path: string, ext?: string) => invoke<string>('path.basename', { path, ext }),
  isAbsolute: (path: string) => invoke<boolean>('path.isAbsolute', { path }),
  sep: () => invoke<string>('path.sep'),
};

export const dialog = {
  /** Resolves with null when the user cancels. */
  open: (options: OpenDialogOptions = {}) => invoke<string | string[] | null>('dialog.open', { ...options }),
  save: (options: SaveDialogOptions = {}) => invoke<string | null>('dialog.save', { ...options }),
  message: (message: string, options: MessageDialogOptions = {}) => invoke<null>('dialog.message', { message, ...options }),
  ask: (message: string, options: MessageDialogOptions = {}) => invoke<boolean>('dialog.ask', { message, ...options }),
  confirm: (message: string, options: MessageDialogOptions = {}) => invoke<boolean>('dialog.confirm', { message, ...options }),
};

export const event = {
  /** Delivers `payload` to every listener of `event` in the page. */
  emit: (event: string, payload?: unknown) => invoke<null>('event.emit', { event, payload: payload ?? null }),
};

export const shell = {
  /** Opens a web address, mailto:/tel: link, or an absolute file or folder path with the system's default handler. */
  open: (target: string) => invoke<null>('shell.open', { target }),
};

export const app = {
  getName: () => invoke<string>('app.getName'),
  getVersion: () => invoke<string>('app.getVersion'),
  getShellVersion: () => invoke<string>('app.getShellVersion'),
};

const query = <T>(name: string) => () => invoke<T>(`window.${name}`);

export const appWindow = {
  scaleFactor: query<number>('scaleFactor'),
  innerPosition: query<Position>('innerPosition'),
  outerPosition: query<Position>('outerPosition'),
  innerSize: query<Size>('innerSize'),
  outerSize: query<Size>('outerSize'),
  isFullscreen: query<boolean>('isFullscreen'),
  isMinimized: query<boolean>('isMinimized'),
  isMaximized: query<boolean>('isMaximized'),
  isFocused: query<boolean>('isFocused'),
  isDecorated: query<boolean>('isDecorated'),
  isResizable: query<boolean>('isResizable'),
  isMaximizable: query<boolean>('isMaximizable'),
  isMinimizable: query<boolean>('isMinimizable'),
  isClosable: query<boolean>('isClosable'),
  isVisible: query<boolean>('isVisible'),
  title: query<string>('title'),
  currentMonitor: query<Monitor | null>('currentMonitor'),
  primaryMonitor: query<Monitor | null>('primaryMonitor'),
  availableMonitors: query<Monitor[]>('availableMonitors'),
  theme: query<'light' | 'dark' | null>('theme'),
  setTitle: (title: string) => invoke<null>('window.setTitle', { title }),
};

export const clipboard = {
  readText: () => invoke<string>('clipboard.readText'),
  writeText: (text: string) => invoke<null>('clipboard.writeText', { text }),
};

export const notification = {
  isPermissionGranted: () => invoke<boolean>('notification.isPermissionGranted'),
  requestPermission: () => invoke<'granted' | 'denied' | 'default'>('notification.requestPermission'),
};
