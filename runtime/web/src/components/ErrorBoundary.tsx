import { Component, type ErrorInfo, type ReactNode } from 'react';

interface Props {
  /** A change clears a caught error. */
  resetKey?: unknown;
  onError?: (error: unknown) => void;
  children?: ReactNode;
}

interface State {
  hasError: boolean;
  error: unknown;
}

/** Catches what the canvas component throws while rendering and shows it in its place. */
export class ErrorBoundary extends Component<Props, State> {
  override state: State = { hasError: false, error: null };

  static getDerivedStateFromError(error: unknown): Partial<State> {
    return { hasError: true, error };
  }

  override componentDidCatch(error: unknown, _info: ErrorInfo): void {
    this.props.onError?.(error);
  }

  override componentDidUpdate(previous: Props): void {
    if (this.state.hasError && !Object.is(previous.resetKey, this.props.resetKey)) {
      this.setState({ hasError: false, error: null });
    }
  }

  override render(): ReactNode {
    if (!this.state.hasError) return this.props.children;
    return (
      <div className="p-8 text-red-600 bg-red-50 rounded-xl border border-red-200 font-mono text-sm whitespace-pre-wrap">
        <h3 className="font-bold mb-2">Runtime Error</h3>
        {errorText(this.state.error)}
      </div>
    );
  }
}

function errorText(error: unknown): string {
  try {
    return String(error);
  } catch {
    return 'Unknown error';
  }
}
