/**
 * Resolves once `promise` has settled (fulfilled or rejected), or after `waitMs` when it has
 * not: for work that only speeds up what follows, which must not wait for it without bound.
 */
export function settledWithin(promise: PromiseLike<unknown> | void, waitMs: number): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, waitMs);
    const done = () => {
      clearTimeout(timer);
      resolve();
    };
    Promise.resolve(promise).then(done, done);
  });
}
