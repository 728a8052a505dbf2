import { afterEach, describe, expect, it, vi } from 'vitest';
import { pacer, yieldToPage } from './inSlices';

afterEach(() => vi.restoreAllMocks());

describe('pacer', () => {
  it('gives the page a turn only once its slice has passed, then starts a new slice', async () => {
    let now = 1000;
    vi.spyOn(performance, 'now').mockImplementation(() => now);
    const pace = pacer(6);
    const turns = { other: 0 };
    const queueOther = () => yieldToPage(() => turns.other++);

    queueOther();
    now += 5;
    await pace();
    expect(turns.other).toBe(0);

    now += 1;
    await pace();
    expect(turns.other).toBe(1);

    queueOther();
    now += 5;
    await pace();
    expect(turns.other).toBe(1);
  });
});
