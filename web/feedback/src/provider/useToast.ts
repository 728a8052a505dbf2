import { useCallback, useEffect, useRef, useState } from 'react';

export interface Toast {
  type: 'success' | 'error';
  message: string;
  feedbackId?: string;
}

/** The latest result toast; each new one replaces the last and its timer. */
export function useToast(duration: number) {
  const [toast, setToast] = useState<Toast | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout>>();
  const clearTimer = () => {
    if (timer.current !== undefined) clearTimeout(timer.current);
    timer.current = undefined;
  };
  const dismissToast = useCallback(() => {
    clearTimer();
    setToast(null);
  }, []);
  const showToast = useCallback(
    (next: Toast) => {
      clearTimer();
      setToast(next);
      if (duration > 0) timer.current = setTimeout(() => setToast(null), duration);
    },
    [duration],
  );
  useEffect(() => clearTimer, []);
  return { toast, showToast, dismissToast };
}
