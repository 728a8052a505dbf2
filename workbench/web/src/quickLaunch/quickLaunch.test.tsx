import { act, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { mountShell, seedLibrary } from '../app/testing';
import { EMPTY_SLOTS, normalizeSlots, pinSlot, pruneSlots, QUICK_LAUNCH_KEY, slotForDigit, slotLabel, unpinSlot } from './slots';

vi.mock('../analytics/analytics', async (original) => ({
  ...(await original<typeof import('../analytics/analytics')>()),
  trackEvent: vi.fn(),
  initAnalytics: vi.fn(async () => null),
}));
vi.mock('../renderer/CanvasRenderer', () => ({ CanvasRenderer: ({ code }: { code: string }) => <div data-testid="renderer">{code}</div> }));
vi.setConfig({ testTimeout: 30_000 });

const slots = (...held: (string | null)[]) => [...held, ...Array(10 - held.length).fill(null)];

describe('slots', () => {
  it.each([
    ['an id, a number, an empty text and null', ['a', 7, '', null], slots('a')],
    ['an object', { 0: 'a' }, EMPTY_SLOTS],
    ['text', 'a', EMPTY_SLOTS],
    ['too long', [...'abcdefghijkl'], [...'abcdefghij']],
  ])('normalise %s', (_why, stored, expected) => expect(normalizeSlots(stored)).toEqual(expected));

  it('pins, moving a canvas out of its other slot and unpinning the slot previous canvas', () => {
    const three = pinSlot(EMPTY_SLOTS, 2, 'x');
    expect(pinSlot(three, 6, 'x')).toEqual(slots(null, null, null, null, null, null, 'x'));
    expect(pinSlot(three, 2, 'y')).toEqual(slots(null, null, 'y'));
    expect([pinSlot(three, 10, 'y'), pinSlot(three, 1, ''), unpinSlot(three, -1)]).toEqual([three, three, three]);
    expect(unpinSlot(three, 2)).toEqual(EMPTY_SLOTS);
  });

  it('prunes gone canvases and keeps the array when nothing changed', () => {
    const held = slots('a', 'b');
    expect(pruneSlots(held, ['a'])).toEqual(slots('a'));
    expect(pruneSlots(held, ['a', 'b', 'c'])).toBe(held);
  });

  it('labels and digits', () => {
    expect(Array.from({ length: 10 }, (_, i) => slotLabel(i)).join('')).toBe('1234567890');
    expect(['1', '9', '0', 'a'].map(slotForDigit)).toEqual([0, 8, 9, null]);
  });
});

describe('quick-launch strip', () => {
  let mounted: Awaited<ReturnType<typeof mountShell>> | null = null;
  beforeEach(() => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    localStorage.clear();
  });
  afterEach(() => {
    mounted?.unmount();
    mounted = null;
    vi.useRealTimers();
  });

  const stored = () => JSON.parse(localStorage.getItem(QUICK_LAUNCH_KEY)!);

  it('pins the open canvas, launches with a click and Ctrl+digit, unpins, and drops deleted canvases', async () => {
    seedLibrary([
      { id: 'a', name: 'Alpha.jsx', code: 'alpha' },
      { id: 'b', name: 'Beta.jsx', code: 'beta' },
    ]);
    localStorage.setItem(QUICK_LAUNCH_KEY, JSON.stringify(slots(null, 'gone')));
    mounted = await mountShell();
    const { user } = mounted;
    const strip = screen.getByRole('toolbar', { name: 'Quick launch' });
    await waitFor(() => expect(stored()).toEqual(slots()));
    expect(strip.textContent).toContain('Pin an app here for one-tap access (Ctrl 1-0):');

    await user.click(document.querySelector<HTMLElement>('[data-card-id="a"] button')!);
    await user.click(screen.getByTitle('Pin "Alpha.jsx" to slot 10'));
    expect(stored()).toEqual(slots(null, null, null, null, null, null, null, null, null, 'a'));
    const tile = screen.getByTitle('Alpha (Ctrl+0)');
    expect(tile).toHaveAttribute('aria-keyshortcuts', 'Control+0 Meta+0');
    expect(tile.textContent).toBe('0Alpha');
    expect(screen.getByRole('button', { name: 'Unpin Alpha.jsx from slot 10' })).toBeInTheDocument();

    await user.click(document.querySelector<HTMLElement>('[data-card-id="b"] button')!);
    expect(screen.getByTestId('renderer').textContent).toBe('beta');
    await user.keyboard('{Control>}0{/Control}');
    expect(screen.getByTestId('renderer').textContent).toBe('alpha');
    await user.keyboard('{Control>}{Shift>}0{/Shift}{/Control}');
    await user.click(tile);
    expect(screen.getByTestId('renderer').textContent).toBe('alpha');

    await user.click(screen.getByRole('button', { name: 'Delete Alpha.jsx' }));
    await user.click(screen.getByRole('button', { name: 'Confirm delete Alpha.jsx' }));
    await act(async () => vi.advanceTimersByTimeAsync(20));
    await waitFor(() => expect(stored()).toEqual(slots()));
  });
});
