// The stand-alone viewer's script (inlined into viewer/index.html by the build): renders the
// React component of "App.jsx" beside the page, with hooks available without imports.
import { ANALYTICS_HOST, ANALYTICS_PROJECT_KEY } from '@quillo/common/settings';

export const VIEWER_TEXTS = {
  loadFailed: 'Could not load App.jsx — make sure the file exists in the same folder as index.html',
  errorHeading: 'Failed to load component',
  notFound: (name: string) => `Component "${name}" not found. Check your export default statement.`,
} as const;

const HOOKS = ['useState', 'useMemo', 'useEffect', 'useRef', 'useCallback', 'useReducer', 'useContext', 'memo', 'createContext', 'Fragment'];
export const HOOK_LINES = HOOKS.map((name) => `var ${name} = React.${name};`).join('\n');

const IMPORT_LINE = /^\s*import\s.*\bfrom\s*(["'])[^"']+\1\s*;?\s*$/;
const EXPORT_DEFAULT_LINE = /^\s*export\s+default\s+\w+\s*;?\s*$/;

export function componentName(source: string): string {
  return /export\s+default\s+(\w+)/.exec(source)?.[1] ?? 'App';
}

/** The source without its one-line imports and its "export default Name" line. */
export function stripModuleLines(source: string): string {
  return source
    .split('\n')
    .filter((line) => !IMPORT_LINE.test(line) && !EXPORT_DEFAULT_LINE.test(line))
    .join('\n');
}

interface ReactLike {
  createElement(type: unknown): unknown;
  [member: string]: unknown;
}
interface ReactDomLike {
  createRoot(element: Element): { render(node: unknown): void };
}
interface BabelLike {
  transform(code: string, options: { presets: string[] }): { code?: string | null };
}

/** The component of a source text, transpiled and evaluated with the page's React. */
export function evaluateComponent(source: string, React: ReactLike, ReactDOM: ReactDomLike, Babel: BabelLike): unknown {
  const name = componentName(source);
  const code = Babel.transform(stripModuleLines(source), { presets: ['react'] }).code ?? '';
  const build = new Function('React', 'ReactDOM', `${HOOK_LINES}\n${code}\nreturn ${name};`);
  const component = build(React, ReactDOM);
  if (!component) throw new Error(VIEWER_TEXTS.notFound(name));
  return component;
}

type Track = (event: 'viewer_opened' | 'viewer_pdf_exported') => void;

interface PosthogStub extends Array<unknown> {
  __SV?: number;
  _i?: unknown[];
  init?: (key: string, config: Record<string, unknown>) => void;
  capture?: (...args: unknown[]) => void;
}

const DROPPED_PROPERTIES = ['$current_url', '$pathname', '$referrer', '$referring_domain', '$host'];

/**
 * Product analytics through the service's page snippet, only with a project key: calls queue on
 * a stub until the service's script replaces it.
 */
function startAnalytics(win: Window & { posthog?: PosthogStub }, doc: Document): Track | null {
  if (ANALYTICS_PROJECT_KEY === '') return null;
  const stub: PosthogStub = win.posthog ?? [];
  if (!stub.__SV) {
    stub._i = [];
    stub.init = (key, config) => {
      const script = doc.createElement('script');
      script.async = true;
      script.crossOrigin = 'anonymous';
      script.src = `${String(config.api_host).replace('.i.posthog.com', '-assets.i.posthog.com')}/static/array.js`;
      doc.head.appendChild(script);
      for (const method of ['capture', 'register', 'identify', 'reset', 'opt_out_capturing', 'opt_in_capturing']) {
        (stub as unknown as Record<string, unknown>)[method] = (...args: unknown[]) => stub.push([method, ...args]);
      }
      stub._i!.push([key, config, 'posthog']);
    };
    stub.__SV = 1;
    win.posthog = stub;
  }
  stub.init!(ANALYTICS_PROJECT_KEY, {
    api_host: ANALYTICS_HOST,
    autocapture: false,
    capture_pageview: false,
    capture_pageleave: false,
    disable_session_recording: true,
    respect_dnt: true,
    person_profiles: 'identified_only',
    persistence: 'memory',
    before_send: (event: { properties?: Record<string, unknown> } | null) => {
      for (const key of DROPPED_PROPERTIES) delete event?.properties?.[key];
      return event;
    },
  });
  return (event) => (win.posthog as PosthogStub).capture?.(event);
}

function showError(doc: Document, root: HTMLElement, message: string): void {
  const box = doc.createElement('div');
  box.id = 'error-box';
  const heading = doc.createElement('h2');
  heading.textContent = VIEWER_TEXTS.errorHeading;
  box.append(heading, doc.createTextNode(message));
  root.appendChild(box);
  const button = doc.getElementById('pdf-btn');
  if (button) button.style.display = 'none';
}

export async function startViewer(win: Window = window): Promise<void> {
  const doc = win.document;
  const root = doc.getElementById('root')!;
  const globals = win as unknown as { React: ReactLike; ReactDOM: ReactDomLike; Babel: BabelLike };
  const track = startAnalytics(win, doc);
  doc.getElementById('pdf-btn')?.addEventListener('click', () => {
    track?.('viewer_pdf_exported');
    win.print();
  });
  try {
    let source: string;
    try {
      const response = await win.fetch('./App.jsx', { cache: 'no-store' });
      if (!response.ok) throw new Error(response.statusText);
      source = await response.text();
    } catch {
      throw new Error(VIEWER_TEXTS.loadFailed);
    }
    const component = evaluateComponent(source, globals.React, globals.ReactDOM, globals.Babel);
    globals.ReactDOM.createRoot(root).render(globals.React.createElement(component));
    track?.('viewer_opened');
  } catch (error) {
    showError(doc, root, error instanceof Error ? error.message : String(error));
  }
}
