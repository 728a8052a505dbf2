import { act } from '@testing-library/react';
import { afterEach, expect, it, vi } from 'vitest';
import { mountShell, seedLibrary } from '../app/testing';
import { ROW_HEIGHTS } from './listRows';

// The start's signal held by the test: raised when it says so.
const painted = vi.hoisted(() => ({ value: false, listeners: new Set<() => void>() }));
vi.mock('../startup/startOrder', async (original) => {
  const real = await original<typeof import('../startup/startOrder')>();
  const { useSyncExternalStore } = await import('react');
  const subscribe = (listener: () => void) => {
    painted.listeners.add(listener);
    return () => painted.listeners.delete(listener);
  };
  return { ...real, useLibraryPainted: () => useSyncExternalStore(subscribe, () => painted.value) };
});
vi.mock('../analytics/analytics', async (original) => ({
  ...(await original<typeof import('../analytics/analytics')>()),
  trackEvent: vi.fn(),
  initAnalytics: vi.fn(async () => null),
}));
vi.mock('../renderer/CanvasRenderer', () => ({ CanvasRenderer: () => null }));

vi.setConfig({ testTimeout: 30_000 });
afterEach(() => localStorage.clear());

const shownIds = () => [...document.querySelectorAll<HTMLElement>('[data-card-id]')].map((el) => el.dataset.cardId);

it('mounts only the cards in view until the list is painted, then the cards just out of sight too', async () => {
  seedLibrary(Array.from({ length: 100 }, (_, i) => ({ id: String(i + 1), name: `Canvas ${i}.jsx` })));
  const mounted = await mountShell();
  // Before the list is measured its view is the window's height; under it, the mode row and
  // the one group's header, then the cards.
  const inView = Math.ceil((window.innerHeight - ROW_HEIGHTS.mode - ROW_HEIGHTS.group) / ROW_HEIGHTS.card);
  expect(shownIds()).toHaveLength(inView);
  act(() => {
    painted.value = true;
    for (const listener of painted.listeners) listener();
  });
  expect(shownIds()).toHaveLength(inView + 3);
  mounted.unmount();
});
