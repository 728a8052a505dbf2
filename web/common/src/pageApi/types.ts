/** Records the page-API calls take and answer. */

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

/** One file of `fs.readTextFiles`: its text (invalid UTF-8 replaced), or why it was not read. */
export interface TextFileEntry {
  name: string;
  text: string | null;
  /** "file is larger than N bytes", "not a regular file", or the system's text. */
  error: string | null;
}

export interface DialogFilter {
  name: string;
  /** Matched without regard to case; without the leading dot. */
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
  /** A proposed file name, or a path whose folder the dialog opens in. */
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

export type Theme = 'light' | 'dark';
export type NotificationPermission = 'granted' | 'denied' | 'default';
