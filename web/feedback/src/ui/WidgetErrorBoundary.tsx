import { Component, type ErrorInfo, type ReactNode } from 'react';

interface Props {
  fallback?: ReactNode;
  children?: ReactNode;
}

/** Keeps a rendering error of the widget away from the host page: the widget goes away instead. */
export class WidgetErrorBoundary extends Component<Props, { failed: boolean }> {
  override state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  override componentDidCatch(error: Error, info: ErrorInfo) {
    console.warn(
      '[corvel/feedback] Widget encountered a rendering error and was disabled to protect the host app.',
      error.message,
      error.stack,
      info.componentStack,
    );
  }

  override render() {
    return this.state.failed ? (this.props.fallback ?? null) : this.props.children;
  }
}
