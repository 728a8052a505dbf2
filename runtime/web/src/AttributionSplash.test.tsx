import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AttributionSplash } from './AttributionSplash';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('attribution splash', () => {
  it('shows, fades at 1600 ms, is gone at 2050 ms and never takes pointer events', () => {
    const onDone = vi.fn();
    render(<AttributionSplash onDone={onDone} />);
    const splash = screen.getByTestId('attribution-splash');
    expect(splash.textContent).toBe('Built withZOQ Apps by zoqapps.com');
    expect(splash.getAttribute('aria-hidden')).toBe('true');
    expect(splash.style.pointerEvents).toBe('none');
    expect(splash.style.opacity).toBe('1');
    act(() => void vi.advanceTimersByTime(1599));
    expect(splash.style.opacity).toBe('1');
    act(() => void vi.advanceTimersByTime(1));
    expect(splash.style.opacity).toBe('0');
    act(() => void vi.advanceTimersByTime(449));
    expect(screen.queryByTestId('attribution-splash')).not.toBeNull();
    expect(onDone).not.toHaveBeenCalled();
    act(() => void vi.advanceTimersByTime(1));
    expect(screen.queryByTestId('attribution-splash')).toBeNull();
    expect(onDone).toHaveBeenCalledTimes(1);
  });
});
