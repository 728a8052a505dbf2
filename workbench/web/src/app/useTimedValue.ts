import { useCallback, useEffect, useRef, useState } from 'react';

/**
 * A value that falls back to `idle` `ms` after it was last set. Setting it again restarts the
 * timer; the timer is cleared on unmount.
 */
export function useTimedValue<T>(idle: T, ms: number): [T, (value: T) => void, () => void] {
  const [value, setValue] = useState<T>(idle);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const idleRef = useRef(idle);

  const clear = useCallback(() => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
    setValue(idleRef.current);
  }, []);

  const set = useCallback(
    (next: T) => {
      if (timer.current !== null) clearTimeout(timer.current);
      setValue(next);
      timer.current = setTimeout(() => {
        timer.current = null;
        setValue(idleRef.current);
      }, ms);
    },
    [ms],
  );

  useEffect(
    () => () => {
      if (timer.current !== null) clearTimeout(timer.current);
    },
    [],
  );

  return [value, set, clear];
}

/** How long each timed text or flag of the workspace lasts. */
export const TIMINGS = {
  announcementMs: 4000,
  armingMs: 3000,
  editorNoticeMs: 2500,
  errorLineMs: 5000,
} as const;
