/**
 * The desktop shell's page bridge, `window.__QUILLO__`. The shell injects it into the top frame
 * of `quillo://app/` pages only; its absence means the page runs outside the desktop shell
 * (a plain browser, a test page, a canvas frame).
 */
export type UnlistenFn = () => void;

export interface ShellEvent<T = unknown> {
  event: string;
  payload: T;
}

export interface QuilloBridge {
  /** Resolves with the command's JSON answer; rejects with the error text (a string). */
  invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T>;
  listen<T = unknown>(event: string, handler: (event: ShellEvent<T>) => void): Promise<UnlistenFn>;
  /** A URL under which the shell serves the file at `path`, read-only. */
  convertFileSrc(path: string): string;
}

declare global {
  interface Window {
    __QUILLO__?: QuilloBridge;
  }
}

export function isDesktopShell(): boolean {
  return typeof window !== 'undefined' && typeof window.__QUILLO__ === 'object' && window.__QUILLO__ !== null;
}

function bridge(): QuilloBridge {
  const b = typeof window !== 'undefined' ? window.__QUILLO__ : undefined;
  if (!b) throw new Error('not running in the desktop shell');
  return b;
}

export function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return bridge().invoke<T>(command, args);
  } catch (e) {
    return Promise.reject(e instanceof Error ? e.message : String(e));
  }
}

export function listen<T = unknown>(event: string, handler: (event: ShellEvent<T>) => void): Promise<UnlistenFn> {
  try {
    return bridge().listen<T>(event, handler);
  } catch (e) {
    return Promise.reject(e instanceof Error ? e.message : String(e));
  }
}

export function convertFileSrc(path: string): string {
  return bridge().convertFileSrc(path);
}
