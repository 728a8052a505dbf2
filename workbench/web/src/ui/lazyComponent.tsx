/**
 * Components the page's first paint does not need, kept out of the start's module: each byte of
 * that module crosses the page's scheme before anything is shown. A lazy component's module is
 * fetched when it first renders, and it shows nothing meanwhile.
 */
import { lazy, Suspense, type ComponentType, type ReactNode } from 'react';

export function lazyComponent<P extends object>(load: () => Promise<ComponentType<P>>): (props: P) => ReactNode {
  const Loaded = lazy(() =>
    load().then(
      (component) => ({ default: component as ComponentType<object> }),
      // A module that cannot be loaded leaves its place empty instead of taking the page down.
      (): { default: ComponentType<object> } => ({ default: () => null }),
    ),
  );
  return function LazyComponent(props: P) {
    return (
      <Suspense fallback={null}>
        <Loaded {...props} />
      </Suspense>
    );
  };
}
