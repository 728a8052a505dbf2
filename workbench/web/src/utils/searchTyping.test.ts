import { afterEach, describe, expect, it, vi } from 'vitest';
import { SEARCH_PAUSE_MS, searchPauseLeft } from './searchTyping';

function field(type: string): HTMLInputElement {
  const input = document.createElement('input');
  input.type = type;
  return document.body.appendChild(input);
}
const type = (target: EventTarget) => target.dispatchEvent(new Event('input', { bubbles: true }));

afterEach(() => {
  vi.useRealTimers();
  document.body.replaceChildren();
});

describe('searchPauseLeft', () => {
  it('counts from the last key in a search field, and is 0 once the pause has passed', () => {
    vi.useFakeTimers();
    vi.advanceTimersByTime(10 * SEARCH_PAUSE_MS);
    expect(searchPauseLeft()).toBe(0);
    const search = field('search');
    type(search);
    expect(searchPauseLeft()).toBe(SEARCH_PAUSE_MS);
    vi.advanceTimersByTime(400);
    expect(searchPauseLeft()).toBe(SEARCH_PAUSE_MS - 400);
    // Each key starts the pause again, Esc (which changes no text itself) too.
    type(search);
    expect(searchPauseLeft()).toBe(SEARCH_PAUSE_MS);
    vi.advanceTimersByTime(400);
    search.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    expect(searchPauseLeft()).toBe(SEARCH_PAUSE_MS);
    expect(searchPauseLeft(300)).toBe(300);
    vi.advanceTimersByTime(SEARCH_PAUSE_MS);
    expect(searchPauseLeft()).toBe(0);
    // The clock set back after a key.
    type(search);
    vi.setSystemTime(Date.now() - 60_000);
    expect(searchPauseLeft()).toBe(0);
  });

  it('hears a search field whose handler stops the event, and no other field', () => {
    vi.useFakeTimers();
    vi.advanceTimersByTime(10 * SEARCH_PAUSE_MS);
    for (const other of [field('text'), document.body.appendChild(document.createElement('textarea'))]) {
      type(other);
      other.dispatchEvent(new KeyboardEvent('keydown', { key: 'a', bubbles: true }));
    }
    expect(searchPauseLeft()).toBe(0);
    const search = field('search');
    search.addEventListener('input', (event) => event.stopPropagation());
    type(search);
    expect(searchPauseLeft()).toBe(SEARCH_PAUSE_MS);
  });
});
