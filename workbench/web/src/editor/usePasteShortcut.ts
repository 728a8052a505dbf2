import { useEffect, useRef } from 'react';

export function isTextField(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable) return true;
  const tag = target.tagName;
  if (tag === 'TEXTAREA' || tag === 'SELECT') return true;
  if (tag !== 'INPUT') return false;
  const type = (target as HTMLInputElement).type;
  return !['button', 'checkbox', 'radio', 'range', 'color', 'file', 'submit', 'reset', 'image'].includes(type);
}

/** Ctrl/Cmd+V outside a text field, while `enabled`, calls `onPaste` instead of the page's paste. */
export function usePasteShortcut(enabled: boolean, onPaste: () => void): void {
  const latest = useRef({ enabled, onPaste });
  latest.current = { enabled, onPaste };
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (!latest.current.enabled || event.altKey || event.shiftKey) return;
      if (!(event.ctrlKey || event.metaKey) || event.key.toLowerCase() !== 'v') return;
      if (isTextField(event.target)) return;
      event.preventDefault();
      latest.current.onPaste();
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);
}
