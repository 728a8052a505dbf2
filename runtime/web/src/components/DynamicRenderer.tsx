import { createElement, useEffect, useState, type ComponentType } from 'react';
import { formatRuntimeError } from '@quillo/common/pipeline/errors';
import { compiledBefore, keepCompiled } from '../compiledCanvas';
import { utilityStyles } from '../pageUtilityStyles';
import { detectCanvasKind } from '../utils/detectCanvasKind';
import { runtimePipeline } from '../utils/runtimeDependencies';

interface Props {
  code?: unknown;
  /** Called when the canvas is up: an HTML canvas at once, a component once it is produced. */
  onReady?: () => void;
}

const sourceText = (code: unknown): string => (typeof code === 'string' ? code : code == null ? '' : String(code));

/** Renders the canvas: an HTML page in an inline frame, a component in the page's own tree. */
export function DynamicRenderer({ code, onReady }: Props) {
  const source = sourceText(code);
  const kind = detectCanvasKind(source);
  // The component is kept in a box: a function in state would be called as an updater.
  const [component, setComponent] = useState<{ value: unknown } | null>(null);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    if (kind === 'html' || component) onReady?.();
  }, [kind, component, onReady]);

  useEffect(() => {
    if (kind !== 'component') return;
    let current = true;
    setComponent(null);
    setError(null);
    // Compiled at an earlier start, the canvas needs no compiler. The component mounts with the
    // utility rules its code names already applied.
    const loaded = compiledBefore(source).then((compiled) =>
      runtimePipeline().loadComponent(source, {
        isCurrent: () => current,
        compiled,
        onCompiled: (fresh) => void keepCompiled(source, fresh),
      }),
    );
    Promise.all([loaded, utilityStyles()])
      .then(([outcome, styles]) => {
        if (!current || outcome.status === 'stale') return;
        styles?.addNamedIn(source);
        if (outcome.status === 'ready') setComponent({ value: outcome.component });
        else setError(outcome.message);
      })
      .catch((e: unknown) => {
        if (current) setError(formatRuntimeError(e));
      });
    return () => {
      current = false;
    };
  }, [source, kind]);

  if (kind === 'html') {
    return (
      <iframe
        title="Canvas"
        srcDoc={source}
        style={{ width: '100%', height: '100%', border: 'none', display: 'block' }}
      />
    );
  }
  if (error !== null) {
    return (
      <pre
        style={{ padding: 24, margin: 0, color: '#991b1b', whiteSpace: 'pre-wrap', fontFamily: 'ui-monospace, monospace' }}
      >
        {error}
      </pre>
    );
  }
  if (component) return createElement(component.value as ComponentType);
  return <div style={{ padding: 24, color: '#64748b' }}>Loading…</div>;
}
