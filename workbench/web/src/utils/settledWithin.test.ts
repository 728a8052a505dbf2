import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { settledWithin } from './settledWithin';

describe('settledWithin', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const resolvedAt = async (promise: Promise<unknown> | void, waitMs: number) => {
    let at: number | null = null;
    void settledWithin(promise, waitMs).then(() => (at = Date.now()));
    const start = Date.now();
    await vi.advanceTimersByTimeAsync(waitMs + 1);
    return at === null ? null : (at as number) - start;
  };

  it.each([
    ['fulfilled', () => Promise.resolve('x')],
    ['rejected', () => Promise.reject(new Error('no'))],
    ['nothing', () => undefined],
  ])('resolves at once when the promise is %s', async (_, make) => {
    expect(await resolvedAt(make(), 1000)).toBe(0);
  });

  it('resolves after the wait when the promise never settles', async () => {
    expect(await resolvedAt(new Promise(() => {}), 1000)).toBe(1000);
  });
});
