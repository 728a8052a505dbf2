// Picking an element of the page: a hint follows the pointer, the element under it is outlined,
// and the first click (kept from the page) picks it.
import type { HighlightedElement } from '../provider/submission';
import { WIDGET_ROOT_ID } from './screenshot';

export const HINT_ID = 'corvel-highlight-helper';

export function elementSelector(element: Element): string {
  let selector = element.tagName.toLowerCase();
  if (element.id) selector += `#${element.id}`;
  const classes = (element as HTMLElement).className;
  if (typeof classes === 'string') {
    const names = classes.split(' ').filter((name) => name !== '' && !name.includes(':'));
    if (names.length > 0) selector += `.${names.join('.')}`;
  }
  return selector;
}

export function describePicked(element: Element): HighlightedElement {
  const box = element.getBoundingClientRect();
  const text = ((element as HTMLElement).innerText ?? element.textContent ?? '').slice(0, 100).trim();
  return {
    selector: elementSelector(element),
    boundingBox: { x: box.left + window.scrollX, y: box.top + window.scrollY, width: box.width, height: box.height },
    tagName: element.tagName,
    text,
  };
}

function insideWidget(element: Element): boolean {
  return element.id === WIDGET_ROOT_ID || element.closest(`#${WIDGET_ROOT_ID}`) !== null;
}

/**
 * Starts picking; `onPick` gets the picked element (or null when cancelled with `stop`).
 * Returns `stop`, which removes the listeners and the hint.
 */
export function startElementPicker(onPick: (picked: HighlightedElement | null) => void): () => void {
  const hint = document.createElement('div');
  hint.id = HINT_ID;
  hint.textContent = 'Click an element to highlight';
  document.body.appendChild(hint);
  let outlined: HTMLElement | null = null;
  let saved = { outline: '', outlineOffset: '', cursor: '' };
  let done = false;

  const clearOutline = () => {
    if (!outlined) return;
    outlined.style.outline = saved.outline;
    outlined.style.outlineOffset = saved.outlineOffset;
    outlined.style.cursor = saved.cursor;
    outlined = null;
  };
  const onMove = (event: MouseEvent) => {
    hint.style.left = `${event.clientX + 15}px`;
    hint.style.top = `${event.clientY + 15}px`;
    hint.style.opacity = '1';
    const target = event.target instanceof HTMLElement ? event.target : null;
    if (target === outlined) return;
    clearOutline();
    if (!target || insideWidget(target)) return;
    outlined = target;
    saved = { outline: target.style.outline, outlineOffset: target.style.outlineOffset, cursor: target.style.cursor };
    target.style.outline = '2px solid var(--feedback-primary, #f59e0b)';
    target.style.outlineOffset = '2px';
    target.style.cursor = 'crosshair';
  };
  const swallow = (event: Event) => {
    event.preventDefault();
    event.stopPropagation();
    event.stopImmediatePropagation();
  };
  const stop = () => {
    if (done) return;
    done = true;
    clearOutline();
    document.removeEventListener('mousemove', onMove, true);
    document.removeEventListener('click', onClick, true);
    window.removeEventListener('blur', onBlur);
    document.removeEventListener('pointerdown', swallow, true);
    document.removeEventListener('mousedown', swallow, true);
    document.removeEventListener('pointerup', swallow, true);
    document.removeEventListener('mouseup', swallow, true);
    hint.remove();
  };
  const onClick = (event: MouseEvent) => {
    swallow(event);
    const target = event.target instanceof Element ? event.target : null;
    clearOutline();
    const picked = target ? describePicked(target) : null;
    stop();
    onPick(picked);
  };
  // A click inside a frame of another origin never reaches this document; the frame takes the
  // focus instead, and then the frame itself is what was picked.
  const pickFocusedFrame = () => {
    const frame = document.activeElement;
    if (done || !(frame instanceof HTMLIFrameElement)) return false;
    clearOutline();
    const picked = describePicked(frame);
    stop();
    onPick(picked);
    return true;
  };
  const onBlur = () => {
    if (!pickFocusedFrame()) setTimeout(pickFocusedFrame, 0);
  };
  document.addEventListener('mousemove', onMove, true);
  document.addEventListener('click', onClick, true);
  window.addEventListener('blur', onBlur);
  // The press that ends in the picking click must not reach the page or the dialog either.
  document.addEventListener('pointerdown', swallow, true);
  document.addEventListener('mousedown', swallow, true);
  document.addEventListener('pointerup', swallow, true);
  document.addEventListener('mouseup', swallow, true);
  return () => {
    const wasActive = !done;
    stop();
    if (wasActive) onPick(null);
  };
}
