/**
 * Components the page's first paint does not need, kept out of the start's module: each byte of
 * that module crosses the page's scheme before anything is shown. A lazy component's module is
 * fetched when it first renders (or when `preload` is called), and it shows nothing meanwhile.
 */
import { lazy, Suspense, type ComponentType, type ReactNode } from 'react';

export interface LazyComponent<P> {
  (props: P): ReactNode;
  /** Starts fetching the module; later renders find it loaded. */
  preload(): Promise<unknown>;
}

export function lazyComponent<P extends object>(load: () => Promise<ComponentType<P>>): LazyComponent<P> {
  let loading: Promise<{ default: ComponentType<P> }> | null = null;
  const preload = () =>
    (loading ??= load().then(
      (component) => ({ default: component }),
      // A module that cannot be loaded leaves its place empty instead of taking the page down.
      (): { default: ComponentType<P> } => ({ default: () => null }),
    ));
  // lazy()'s types do not carry a generic component's props through; `Component` types them.
  const Loaded = lazy(preload) as unknown as ComponentType<object>;
  const Component = (props: P) => (
    <Suspense fallback={null}>
      <Loaded {...props} />
    </Suspense>
  );
  Component.preload = preload;
  return Component;
}
