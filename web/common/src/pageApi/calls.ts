/**
 * Every page-API call the shell implements: `<module>.<call>` -> the argument keys it reads
 * and the type of its answer. This is the one list on the page side; the native side's one
 * list is the table in shell/src/page_api/calls.cpp, and the two hold the same calls. Which of
 * them a program offers is that program's allowlist: a refused call rejects with a text naming
 * the module and the call.
 */
import type { DirEntry, Monitor, NotificationPermission, Position, Size, TextFileEntry, Theme } from './types';

/** Carries an answer's type in the table; never read at run time. */
const answer = <T>() => undefined as unknown as T;

const FS = ['baseDir'] as const;

export const PAGE_API_CALLS = {
  // Bytes travel as base64 text.
  'fs.readFile': { keys: ['path', ...FS], answer: answer<string>() },
  'fs.readTextFile': { keys: ['path', ...FS], answer: answer<string>() },
  // The files directly in a folder whose names end in one of `extensions`, in one call; with
  // `names`, only those files, in that order; with `omitFields`, the texts of JSON objects come
  // without those top-level keys.
  'fs.readTextFiles': { keys: ['path', 'extensions', 'maxBytes', 'names', 'omitFields', ...FS], answer: answer<TextFileEntry[]>() },
  'fs.writeFile': { keys: ['path', 'data', 'append', ...FS], answer: answer<null>() },
  'fs.writeTextFile': { keys: ['path', 'contents', 'append', ...FS], answer: answer<null>() },
  'fs.readDir': { keys: ['path', 'recursive', ...FS], answer: answer<DirEntry[]>() },
  'fs.mkdir': { keys: ['path', 'recursive', ...FS], answer: answer<null>() },
  'fs.remove': { keys: ['path', 'recursive', ...FS], answer: answer<null>() },
  'fs.rename': { keys: ['oldPath', 'newPath', ...FS], answer: answer<null>() },
  'fs.copyFile': { keys: ['fromPath', 'toPath', ...FS], answer: answer<null>() },
  'fs.exists': { keys: ['path', ...FS], answer: answer<boolean>() },

  'path.homeDir': { keys: [], answer: answer<string>() },
  'path.documentDir': { keys: [], answer: answer<string>() },
  'path.desktopDir': { keys: [], answer: answer<string>() },
  'path.downloadDir': { keys: [], answer: answer<string>() },
  'path.pictureDir': { keys: [], answer: answer<string>() },
  'path.audioDir': { keys: [], answer: answer<string>() },
  'path.videoDir': { keys: [], answer: answer<string>() },
  'path.publicDir': { keys: [], answer: answer<string>() },
  'path.templateDir': { keys: [], answer: answer<string>() },
  'path.configDir': { keys: [], answer: answer<string>() },
  'path.dataDir': { keys: [], answer: answer<string>() },
  'path.localDataDir': { keys: [], answer: answer<string>() },
  'path.cacheDir': { keys: [], answer: answer<string>() },
  'path.appConfigDir': { keys: [], answer: answer<string>() },
  'path.appDataDir': { keys: [], answer: answer<string>() },
  'path.appLocalDataDir': { keys: [], answer: answer<string>() },
  'path.appCacheDir': { keys: [], answer: answer<string>() },
  'path.appLogDir': { keys: [], answer: answer<string>() },
  'path.resourceDir': { keys: [], answer: answer<string>() },
  'path.tempDir': { keys: [], answer: answer<string>() },
  'path.resolve': { keys: ['paths'], answer: answer<string>() },
  'path.normalize': { keys: ['path'], answer: answer<string>() },
  'path.join': { keys: ['paths'], answer: answer<string>() },
  'path.dirname': { keys: ['path'], answer: answer<string>() },
  'path.extname': { keys: ['path'], answer: answer<string>() },
  'path.basename': { keys: ['path', 'ext'], answer: answer<string>() },
  'path.isAbsolute': { keys: ['path'], answer: answer<boolean>() },
  'path.sep': { keys: [], answer: answer<string>() },

  // Null when the person cancels.
  'dialog.open': {
    keys: ['title', 'filters', 'multiple', 'directory', 'defaultPath'],
    answer: answer<string | string[] | null>(),
  },
  'dialog.save': { keys: ['title', 'filters', 'defaultPath'], answer: answer<string | null>() },
  'dialog.message': { keys: ['message', 'title', 'kind', 'okLabel', 'cancelLabel'], answer: answer<null>() },
  'dialog.ask': { keys: ['message', 'title', 'kind', 'okLabel', 'cancelLabel'], answer: answer<boolean>() },
  'dialog.confirm': { keys: ['message', 'title', 'kind', 'okLabel', 'cancelLabel'], answer: answer<boolean>() },

  'event.emit': { keys: ['event', 'payload'], answer: answer<null>() },

  'shell.open': { keys: ['target'], answer: answer<null>() },

  'app.getName': { keys: [], answer: answer<string>() },
  'app.getVersion': { keys: [], answer: answer<string>() },
  'app.getShellVersion': { keys: [], answer: answer<string>() },

  'window.scaleFactor': { keys: [], answer: answer<number>() },
  'window.innerPosition': { keys: [], answer: answer<Position>() },
  'window.outerPosition': { keys: [], answer: answer<Position>() },
  'window.innerSize': { keys: [], answer: answer<Size>() },
  'window.outerSize': { keys: [], answer: answer<Size>() },
  'window.isFullscreen': { keys: [], answer: answer<boolean>() },
  'window.isMinimized': { keys: [], answer: answer<boolean>() },
  'window.isMaximized': { keys: [], answer: answer<boolean>() },
  'window.isFocused': { keys: [], answer: answer<boolean>() },
  'window.isDecorated': { keys: [], answer: answer<boolean>() },
  'window.isResizable': { keys: [], answer: answer<boolean>() },
  'window.isMaximizable': { keys: [], answer: answer<boolean>() },
  'window.isMinimizable': { keys: [], answer: answer<boolean>() },
  'window.isClosable': { keys: [], answer: answer<boolean>() },
  'window.isVisible': { keys: [], answer: answer<boolean>() },
  'window.title': { keys: [], answer: answer<string>() },
  'window.currentMonitor': { keys: [], answer: answer<Monitor | null>() },
  'window.primaryMonitor': { keys: [], answer: answer<Monitor | null>() },
  'window.availableMonitors': { keys: [], answer: answer<Monitor[]>() },
  'window.theme': { keys: [], answer: answer<Theme | null>() },
  'window.setTitle': { keys: ['title'], answer: answer<null>() },

  // Null when the clipboard holds no text.
  'clipboard.readText': { keys: [], answer: answer<string | null>() },
  'clipboard.writeText': { keys: ['text'], answer: answer<null>() },

  'notification.isPermissionGranted': { keys: [], answer: answer<boolean>() },
  'notification.requestPermission': { keys: [], answer: answer<NotificationPermission>() },
} as const satisfies Record<string, { keys: readonly string[]; answer: unknown }>;

type Table = typeof PAGE_API_CALLS;

export type PageApiCommand = keyof Table;
/** The arguments a call may carry: only the keys its entry lists. */
export type PageApiArgs<C extends PageApiCommand> = { [K in Table[C]['keys'][number]]?: unknown };
export type PageApiAnswer<C extends PageApiCommand> = Table[C]['answer'];
