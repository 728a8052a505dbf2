// The few members of React that the pipeline uses. The pipeline never imports React: it works
// with whichever copy the host page gives it or loads.

export interface ReactLike {
  createElement(type: unknown, props?: Record<string, unknown> | null, ...children: unknown[]): unknown;
  forwardRef(render: (props: Record<string, unknown>, ref: unknown) => unknown): { displayName?: string };
}

export interface ReactRootLike {
  render(element: unknown): void;
  unmount(): void;
}

export interface ReactDomClientLike {
  createRoot(container: Element): ReactRootLike;
}
