import { afterEach, describe, expect, it, vi } from 'vitest';
import { TYPING_PAUSE_MS, typingPauseLeft } from './typingPause';

const type = (target: EventTarget = document.body) => target.dispatchEvent(new Event('input', { bubbles: true }));

afterEach(() => {
  vi.useRealTimers();
});

describe('typingPauseLeft', () => {
  it('counts from the last input event anywhere in the page, and is 0 once the pause has passed', () => {
    vi.useFakeTimers();
    vi.advanceTimersByTime(10 * TYPING_PAUSE_MS);
    expect(typingPauseLeft()).toBe(0);
    const field = document.body.appendChild(document.createElement('input'));
    type(field);
    expect(typingPauseLeft()).toBe(TYPING_PAUSE_MS);
    vi.advanceTimersByTime(400);
    expect(typingPauseLeft()).toBe(TYPING_PAUSE_MS - 400);
    // Each key starts the pause again.
    type(field);
    expect(typingPauseLeft()).toBe(TYPING_PAUSE_MS);
    expect(typingPauseLeft(300)).toBe(300);
    vi.advanceTimersByTime(TYPING_PAUSE_MS);
    expect(typingPauseLeft()).toBe(0);
    field.remove();
  });

  it('hears an input whose handler stops it from bubbling', () => {
    vi.useFakeTimers();
    vi.advanceTimersByTime(10 * TYPING_PAUSE_MS);
    const field = document.body.appendChild(document.createElement('input'));
    field.addEventListener('input', (event) => event.stopPropagation());
    type(field);
    expect(typingPauseLeft()).toBe(TYPING_PAUSE_MS);
    field.remove();
  });
});
