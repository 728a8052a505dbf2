/**
 * An in-memory desktop shell for unit tests: installs a `window.__QUILLO__` whose file-system,
 * path, dialog, shell-open and event commands work over an in-memory file tree, so code under
 * test goes through the real page-API client. Errors are texts like the native side's
 * ("<command>: <reason>").
 *
 *   const shell = installFakeShell({ home: '/home/me' });
 *   shell.writeFile('/home/me/Documents/a.txt', 'hi');
 *   shell.dialogs.open.push('/home/me/Documents/a.txt');   // the next open dialog's answer
 *   shell.failWhen((command, args) => command === 'fs.writeTextFile' && String(args.path).endsWith('b.zoqapp'));
 *   shell.writeSpecial('/home/me/Documents/fifo.zoqapp');  // a FIFO or a link to a device
 *   await shell.emit('open-file', '/home/me/a.zoqapp');
 *   shell.uninstall();
 */
import type { QuilloBridge, ShellEvent } from '@quillo/common/shell/bridge';

type Node = { kind: 'file'; text: string; bytes?: Uint8Array } | { kind: 'dir' } | { kind: 'special' };

export interface InvokeRecord {
  command: string;
  args: Record<string, unknown>;
}

export interface FakeShellOptions {
  /** The home folder; Documents is "<home>/Documents" unless `documents` says otherwise. */
  home?: string;
  documents?: string;
  /** Compare file names without regard to case, like the file systems of some systems. */
  foldsCase?: boolean;
  /** Leave the Documents folder uncreated. */
  noDocuments?: boolean;
  /** The workbench's cache and resource folders ("<home>/.cache/quillo" and "/opt/quillo" by default). */
  cacheDir?: string;
  resourceDir?: string;
}

type DialogAnswer = string | string[] | null | Error;
type FailRule = (command: string, args: Record<string, unknown>) => boolean | string;

export interface FakeShell {
  readonly bridge: QuilloBridge;
  /** Every command in call order. */
  readonly calls: InvokeRecord[];
  /** Answers for the next dialogs, taken in order; an empty queue answers null (cancelled). */
  readonly dialogs: { open: DialogAnswer[]; save: DialogAnswer[] };
  /** Targets handed to `shell.open`. */
  readonly opened: string[];
  readonly home: string;
  readonly documents: string;
  writeFile(path: string, text: string): void;
  writeBytes(path: string, bytes: Uint8Array): void;
  /** Puts a node that is neither a file nor a folder (a FIFO, a link to a device) at `path`. */
  writeSpecial(path: string): void;
  readFile(path: string): string | undefined;
  mkdir(path: string): void;
  exists(path: string): boolean;
  remove(path: string): void;
  /** Names in a folder, sorted. */
  list(path: string): string[];
  /** Makes matching commands fail (with the rule's text when it returns one); returns a remover. */
  failWhen(rule: FailRule): () => void;
  /** Answers `command` (a program command such as `package_canvas`) with `handler`. */
  handle(command: string, handler: (args: Record<string, unknown>) => unknown): void;
  /** Bytes of a file written as bytes, or the UTF-8 bytes of its text. */
  readBytes(path: string): Uint8Array | undefined;
  /** Holds matching commands until the returned release is called. */
  holdWhen(rule: (command: string, args: Record<string, unknown>) => boolean): () => void;
  /** Delivers an event to the page's listeners and waits a turn for their handlers to start. */
  emit(event: string, payload: unknown): Promise<void>;
  listenerCount(event: string): number;
  uninstall(): void;
}

function normalize(path: string): string {
  const absolute = path.startsWith('/');
  const parts: string[] = [];
  for (const part of path.split('/')) {
    if (part === '' || part === '.') continue;
    if (part === '..') parts.pop();
    else parts.push(part);
  }
  return (absolute ? '/' : '') + parts.join('/');
}

function parentOf(path: string): string {
  const index = path.lastIndexOf('/');
  return index <= 0 ? '/' : path.slice(0, index);
}

function nameOf(path: string): string {
  return path.slice(path.lastIndexOf('/') + 1);
}

function isValidUtf8(bytes: Uint8Array): boolean {
  try {
    new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    return true;
  } catch {
    return false;
  }
}

/** The shell's `omitFields`: a JSON object's text without those top-level keys, else the text. */
function withoutFields(text: string, omitFields: unknown): string {
  if (!Array.isArray(omitFields) || omitFields.length === 0) return text;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return text;
  }
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return text;
  const record = value as Record<string, unknown>;
  for (const key of omitFields) delete record[String(key)];
  return JSON.stringify(record);
}

export function installFakeShell(options: FakeShellOptions = {}): FakeShell {
  const home = normalize(options.home ?? '/home/tester');
  const cacheDir = normalize(options.cacheDir ?? `${home}/.cache/quillo`);
  const resourceDir = normalize(options.resourceDir ?? '/opt/quillo');
  const documents = normalize(options.documents ?? `${home}/Documents`);
  const fold = (path: string) => (options.foldsCase ? path.toLowerCase() : path);
  const nodes = new Map<string, { path: string; node: Node }>();
  const calls: InvokeRecord[] = [];
  const dialogs = { open: [] as DialogAnswer[], save: [] as DialogAnswer[] };
  const opened: string[] = [];
  const failRules = new Set<FailRule>();
  const holds = new Set<{ rule: (c: string, a: Record<string, unknown>) => boolean; waiting: (() => void)[]; released: boolean }>();
  const listeners = new Map<string, Set<(event: ShellEvent) => void>>();
  let clipboardText: string | null = null;

  const get = (path: string) => nodes.get(fold(normalize(path)))?.node;
  const put = (path: string, node: Node) => {
    const p = normalize(path);
    nodes.set(fold(p), { path: p, node });
  };

  function mkdirp(path: string): void {
    const p = normalize(path);
    if (p === '/' || p === '') return;
    mkdirp(parentOf(p));
    const existing = get(p);
    if (existing?.kind === 'file') throw new Error(`not a folder: ${p}`);
    if (!existing) put(p, { kind: 'dir' });
  }
  mkdirp('/');
  put('/', { kind: 'dir' });
  mkdirp(home);
  if (!options.noDocuments) mkdirp(documents);

  function children(path: string): { name: string; node: Node }[] {
    const p = fold(normalize(path));
    const out: { name: string; node: Node }[] = [];
    for (const [key, entry] of nodes) {
      if (key !== p && parentOf(key) === p) out.push({ name: nameOf(entry.path), node: entry.node });
    }
    return out.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  }

  function requirePath(command: string, args: Record<string, unknown>, key = 'path'): string {
    const value = args[key];
    if (typeof value !== 'string' || value === '') throw `invalid args \`${key}\` for command \`${command}\`: expected a path`;
    // Of the known folders, only the documents folder is needed here.
    if (args.baseDir !== undefined) {
      if (args.baseDir !== 'document') throw `invalid args \`baseDir\` for command \`${command}\`: unknown or unavailable folder "${String(args.baseDir)}"`;
      return normalize(`${documents}/${value}`);
    }
    if (!value.startsWith('/')) throw `${command}: path must be absolute or relative to a baseDir: ${value}`;
    return normalize(value);
  }

  function writeText(command: string, path: string, text: string, append: boolean): void {
    const parent = get(parentOf(path));
    if (parent?.kind !== 'dir') throw `${command}: could not write ${path}: No such file or directory`;
    const existing = get(path);
    if (existing?.kind === 'dir') throw `${command}: could not write ${path}: Is a directory`;
    const before = append && existing?.kind === 'file' ? existing.text : '';
    put(path, { kind: 'file', text: before + text });
  }

  const handlers: Record<string, (args: Record<string, unknown>, command: string) => unknown> = {
    'fs.readTextFile': (args, command) => {
      const path = requirePath(command, args);
      const node = get(path);
      if (!node) throw `${command}: could not read ${path}: No such file or directory`;
      if (node.kind === 'dir') throw `${command}: could not read ${path}: it is a folder`;
      if (node.kind === 'special') throw `${command}: could not read ${path}: not a regular file`;
      if (node.bytes && !isValidUtf8(node.bytes)) throw `${command}: could not read ${path}: the file is not valid UTF-8 text`;
      return node.text;
    },
    'fs.readTextFiles': (args, command) => {
      const path = requirePath(command, args);
      const extensions = args.extensions;
      const maxBytes = args.maxBytes;
      if (!Array.isArray(extensions) || !extensions.every((e) => typeof e === 'string')) throw `invalid args \`extensions\` for command \`${command}\`: expected a list of texts`;
      if (typeof maxBytes !== 'number' || !(maxBytes >= 0)) throw `invalid args \`maxBytes\` for command \`${command}\`: expected a number`;
      const node = get(path);
      if (node?.kind !== 'dir') throw `${command}: could not read folder ${path}: ${node ? 'Not a directory' : 'No such file or directory'}`;
      const matches = (name: string) => extensions.some((e) => name.toLowerCase().endsWith(e));
      const named = Array.isArray(args.names)
        ? args.names.map(String).filter(matches).map((name) => ({ name, node: get(`${normalize(path)}/${name}`) }))
        : children(path).filter(({ name, node: child }) => child.kind !== 'dir' && matches(name));
      return named.map(({ name, node: child }) => {
          if (!child) return { name, text: null, error: 'No such file or directory' };
          if (child.kind === 'dir') return { name, text: null, error: 'it is a folder' };
          if (child.kind !== 'file') return { name, text: null, error: 'not a regular file' };
          const size = child.bytes?.length ?? new TextEncoder().encode(child.text).length;
          if (size > maxBytes) return { name, text: null, error: `file is larger than ${maxBytes} bytes` };
          return { name, text: withoutFields(child.text, args.omitFields), error: null };
        });
    },
    'fs.writeTextFile': (args, command) => {
      const path = requirePath(command, args);
      if (typeof args.contents !== 'string') throw `invalid args \`contents\` for command \`${command}\`: expected a string`;
      writeText(command, path, args.contents, args.append === true);
      return null;
    },
    'fs.readDir': (args, command) => {
      const path = requirePath(command, args);
      const node = get(path);
      if (node?.kind !== 'dir') throw `${command}: could not read folder ${path}: ${node ? 'Not a directory' : 'No such file or directory'}`;
      return children(path).map(({ name, node: child }) => ({
        name,
        isDirectory: child.kind === 'dir',
        isFile: child.kind === 'file',
        isSymlink: false,
      }));
    },
    'fs.mkdir': (args, command) => {
      const path = requirePath(command, args);
      if (args.recursive === true) {
        try {
          mkdirp(path);
        } catch (error) {
          throw `${command}: could not create folder ${path}: ${(error as Error).message}`;
        }
        return null;
      }
      if (get(path)) throw `${command}: could not create folder ${path}: it already exists`;
      if (get(parentOf(path))?.kind !== 'dir') throw `${command}: could not create folder ${path}: No such file or directory`;
      put(path, { kind: 'dir' });
      return null;
    },
    'fs.remove': (args, command) => {
      const path = requirePath(command, args);
      const node = get(path);
      if (!node) throw `${command}: could not remove ${path}: No such file or directory`;
      if (node.kind === 'dir' && children(path).length > 0 && args.recursive !== true) {
        throw `${command}: could not remove ${path}: Directory not empty`;
      }
      const prefix = fold(path) + '/';
      for (const key of [...nodes.keys()]) if (key === fold(path) || key.startsWith(prefix)) nodes.delete(key);
      return null;
    },
    'fs.rename': (args, command) => {
      const from = requirePath(command, args, 'oldPath');
      const to = requirePath(command, args, 'newPath');
      const node = get(from);
      if (!node) throw `${command}: could not rename ${from} to ${to}: No such file or directory`;
      if (get(parentOf(to))?.kind !== 'dir') throw `${command}: could not rename ${from} to ${to}: No such file or directory`;
      if (node.kind === 'dir') throw `${command}: folders are not renamed by this fake`;
      nodes.delete(fold(from));
      put(to, node);
      return null;
    },
    'fs.exists': (args, command) => get(requirePath(command, args)) !== undefined,
    'fs.readFile': (args, command) => {
      const path = requirePath(command, args);
      const node = get(path);
      if (node?.kind !== 'file') throw `${command}: could not read ${path}: ${node ? 'it is a folder' : 'No such file or directory'}`;
      let binary = '';
      for (const byte of node.bytes ?? new TextEncoder().encode(node.text)) binary += String.fromCharCode(byte);
      return btoa(binary);
    },
    'fs.writeFile': (args, command) => {
      const path = requirePath(command, args);
      if (typeof args.data !== 'string') throw `invalid args \`data\` for command \`${command}\`: expected a string`;
      const bytes = Uint8Array.from(atob(args.data), (c) => c.charCodeAt(0));
      writeText(command, path, '', false);
      put(path, { kind: 'file', text: new TextDecoder().decode(bytes), bytes });
      return null;
    },
    'fs.copyFile': (args, command) => {
      const from = requirePath(command, args, 'fromPath');
      const to = requirePath(command, args, 'toPath');
      const node = get(from);
      if (node?.kind !== 'file') throw `${command}: could not copy ${from} to ${to}: No such file or directory`;
      writeText(command, to, '', false);
      put(to, { ...node });
      return null;
    },
    'path.appCacheDir': () => cacheDir,
    'path.resourceDir': () => resourceDir,
    'path.sep': () => '/',
    // What was written is also in `calls`.
    'clipboard.writeText': (args) => {
      clipboardText = String(args.text);
      return null;
    },
    'clipboard.readText': () => clipboardText,
    'path.documentDir': () => documents,
    'path.homeDir': () => home,
    'path.join': (args) => {
      const parts = (Array.isArray(args.paths) ? args.paths : []).filter((p): p is string => typeof p === 'string' && p !== '');
      return parts.length === 0 ? '.' : normalize(parts.join('/'));
    },
    'path.basename': (args) => nameOf(normalize(String(args.path))),
    'path.dirname': (args) => parentOf(normalize(String(args.path))),
    'dialog.open': () => takeAnswer(dialogs.open),
    'dialog.save': () => takeAnswer(dialogs.save),
    'shell.open': (args, command) => {
      const target = args.target;
      if (typeof target !== 'string' || target === '') throw `${command}: the target is empty`;
      opened.push(target);
      return null;
    },
    'event.emit': (args) => {
      deliver(String(args.event), args.payload ?? null);
      return null;
    },
  };

  function takeAnswer(queue: DialogAnswer[]): unknown {
    const answer = queue.length > 0 ? queue.shift() : null;
    if (answer instanceof Error) throw answer.message;
    return answer ?? null;
  }

  function deliver(event: string, payload: unknown): void {
    for (const handler of [...(listeners.get(event) ?? [])]) handler({ event, payload });
  }

  const bridge: QuilloBridge = {
    async invoke<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
      calls.push({ command, args });
      for (const hold of holds) {
        if (!hold.released && hold.rule(command, args)) await new Promise<void>((resolve) => hold.waiting.push(resolve));
      }
      for (const rule of failRules) {
        const verdict = rule(command, args);
        if (verdict) throw typeof verdict === 'string' ? verdict : `${command}: refused by the test`;
      }
      const handler = handlers[command];
      if (!handler) throw `${command.split('.')[0]}.${command.split('.')[1] ?? ''} is not allowed`;
      await Promise.resolve();
      return handler(args, command) as T;
    },
    async listen<T>(event: string, handler: (event: ShellEvent<T>) => void) {
      let set = listeners.get(event);
      if (!set) listeners.set(event, (set = new Set()));
      const entry = handler as (event: ShellEvent) => void;
      set.add(entry);
      return () => {
        set!.delete(entry);
      };
    },
    convertFileSrc: (path: string) => `quillo-file://localhost${encodeURI(path)}`,
  };

  const previous = window.__QUILLO__;
  window.__QUILLO__ = bridge;

  return {
    bridge,
    calls,
    dialogs,
    opened,
    home,
    documents,
    writeFile(path, text) {
      mkdirp(parentOf(normalize(path)));
      put(path, { kind: 'file', text });
    },
    writeBytes(path, bytes) {
      mkdirp(parentOf(normalize(path)));
      put(path, { kind: 'file', text: new TextDecoder().decode(bytes), bytes });
    },
    writeSpecial(path) {
      mkdirp(parentOf(normalize(path)));
      put(path, { kind: 'special' });
    },
    readFile(path) {
      const node = get(path);
      return node?.kind === 'file' ? node.text : undefined;
    },
    mkdir: mkdirp,
    exists: (path) => get(path) !== undefined,
    remove(path) {
      nodes.delete(fold(normalize(path)));
    },
    list: (path) => children(path).map((child) => child.name),
    failWhen(rule) {
      failRules.add(rule);
      return () => failRules.delete(rule);
    },
    handle(command, handler) {
      handlers[command] = (args) => handler(args);
    },
    readBytes(path) {
      const node = get(path);
      if (node?.kind !== 'file') return undefined;
      return node.bytes ?? new TextEncoder().encode(node.text);
    },
    holdWhen(rule) {
      const hold = { rule, waiting: [] as (() => void)[], released: false };
      holds.add(hold);
      return () => {
        hold.released = true;
        holds.delete(hold);
        for (const resolve of hold.waiting.splice(0)) resolve();
      };
    },
    async emit(event, payload) {
      deliver(event, payload);
      await new Promise((resolve) => setTimeout(resolve, 0));
    },
    listenerCount: (event) => listeners.get(event)?.size ?? 0,
    uninstall() {
      if (previous === undefined) delete window.__QUILLO__;
      else window.__QUILLO__ = previous;
    },
  };
}
