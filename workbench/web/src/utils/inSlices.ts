/**
 * Lets other tasks of the page (keystrokes, frames) run, then calls `next`. A message to oneself
 * is the quickest way: timers are clamped to a few milliseconds when they nest.
 */
export function yieldToPage(next: () => void): void {
  if (typeof MessageChannel !== 'function') {
    setTimeout(next, 0);
    return;
  }
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    channel.port1.close();
    next();
  };
  channel.port2.postMessage(null);
}

/** Resolves once other tasks of the page waiting meanwhile have had their turn. */
export function pageTurn(): Promise<void> {
  return new Promise((resolve) => yieldToPage(resolve));
}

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
        yieldToPage(slice);
      } catch (error) {
        reject(error instanceof Error ? error : new Error(String(error)));
      }
    };
    yieldToPage(slice);
  });
}

/**
 * For long work written as one async function: `await pace()` between its steps yields to the
 * page once `sliceMs` milliseconds have passed since the last turn it gave, and costs nothing
 * otherwise.
 */
export function pacer(sliceMs = 6): () => Promise<void> {
  let end = performance.now() + sliceMs;
  return async () => {
    if (performance.now() < end) return;
    await pageTurn();
    end = performance.now() + sliceMs;
  };
}
