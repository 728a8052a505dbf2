// What a module resolves to when nothing provides it: every member renders a visible box naming
// the missing export, so the rest of the canvas still renders.
import type { ReactLike } from '../reactTypes';

export const MISSING_LIBRARY_CLASSES = 'text-red-500 text-xs p-2 border border-red-200 bg-red-50 rounded';

export function createMissingLibraryModule(getReact: () => ReactLike, name: string): object {
  const members = new Map<string, unknown>();
  return new Proxy(Object.create(null) as object, {
    get(_target, key) {
      if (key === '__esModule') return false;
      if (typeof key !== 'string') return undefined;
      let member = members.get(key);
      if (member === undefined) {
        const text = `Missing Library: ${name}.${key}`;
        const MissingLibrary = () => getReact().createElement('div', { className: MISSING_LIBRARY_CLASSES }, text);
        MissingLibrary.displayName = `Missing(${name}.${key})`;
        member = MissingLibrary;
        members.set(key, member);
      }
      return member;
    },
  });
}
