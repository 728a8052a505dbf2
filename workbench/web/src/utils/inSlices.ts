/**
 * Runs `each` over `items` in slices of about `sliceMs` milliseconds, each slice a task of its
 * own, so keystrokes and frames get their turn between them. Resolves after the last item.
 */
export function inSlices<T>(items: Iterable<T>, each: (item: T) => void, sliceMs = 6): Promise<void> {
  const iterator = items[Symbol.iterator]();
  return new Promise((resolve, reject) => {
    const slice = () => {
      try {
        const end = performance.now() + sliceMs;
        for (;;) {
          const next = iterator.next();
          if (next.done) return resolve();
          each(next.value);
          if (performance.now() >= end) break;
        }
        setTimeout(slice, 0);
      } catch (error) {
        reject(error instanceof Error ? error : new Error(String(error)));
      }
    };
    setTimeout(slice, 0);
  });
}
