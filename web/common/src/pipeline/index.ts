// The component pipeline as the canvas frame uses it, and the pieces another host page builds
// its own pipeline from (`createPipeline` with its own options).
import type { FrameToHostMessage } from '../frame/protocol';
import { CDN_MODULE_TIMEOUT_MS, ESM_CDN_BASE_URL, SCRIPT_CDN_BASE_URL } from '../settings';
import { formatRuntimeError } from './errors';
import { createPipeline, type Pipeline, type PipelineOptions, type ProvidedReact, type WarmUpOptions } from './pipeline';
import type { ReactDomClientLike, ReactRootLike } from './reactTypes';

export * from './errors';
export * from './modules';
export { cnShim, SHADCN_UTILS } from './shims/cn';
export { SHADCN_TAGS, makeShadcnComponent } from './shims/shadcn';
export { MISSING_LIBRARY_CLASSES } from './shims/missing';
export { loadScript, loadVendorScript, importModule } from './loaders';
export { executeComponentCode, isRenderableComponent } from './execute';
export { TRANSPILE_OPTIONS } from './transpile';
export { BABEL_VERSION, PINNED_CDN_SCRIPTS, createPipeline, moduleValue } from './pipeline';
export type { LoadHooks, LoadOutcome, Pipeline, PipelineOptions, ProvidedReact, ReactRuntime, WarmUpOptions } from './pipeline';

export const FRAME_NO_COMPONENT_MESSAGE = "Could not find a component to render. Ensure the code has 'export default Component;'";
export const PAGE_NO_COMPONENT_MESSAGE = "Could not find a component to render. Ensure the code has 'export default'.";

/** How long a CDN module import may take (a build setting, so tests can shorten it). */
export const MODULE_TIMEOUT_MS = CDN_MODULE_TIMEOUT_MS;

/** The canvas frame: loads its own React, reports every module, posts messages to its host. */
export function framePipelineOptions(overrides: Partial<PipelineOptions> = {}): PipelineOptions {
  return {
    vendorBaseUrl: './vendor/',
    esmCdnBaseUrl: ESM_CDN_BASE_URL,
    scriptCdnBaseUrl: SCRIPT_CDN_BASE_URL,
    react: null,
    runtimeLibraries: 'always',
    reportBuiltins: true,
    unknownModules: 'sequential',
    missingModule: 'proxy',
    noComponentMessage: FRAME_NO_COMPONENT_MESSAGE,
    moduleTimeoutMs: MODULE_TIMEOUT_MS,
    libraryPauseMs: 100,
    ...overrides,
  };
}

/**
 * A page that renders the canvas itself (the packaged app): shares the page's React, loads the
 * chart/icon libraries only when required, fetches unknown modules in parallel.
 */
export function pagePipelineOptions(react: ProvidedReact, overrides: Partial<PipelineOptions> = {}): PipelineOptions {
  return {
    vendorBaseUrl: '/vendor/',
    esmCdnBaseUrl: ESM_CDN_BASE_URL,
    scriptCdnBaseUrl: SCRIPT_CDN_BASE_URL,
    react,
    runtimeLibraries: 'when-required',
    reportBuiltins: false,
    unknownModules: 'parallel',
    missingModule: 'empty',
    noComponentMessage: PAGE_NO_COMPONENT_MESSAGE,
    moduleTimeoutMs: MODULE_TIMEOUT_MS,
    libraryPauseMs: 100,
    ...overrides,
  };
}

// ---- the canvas frame -------------------------------------------------------------------------

export interface ComponentRenderContext {
  code: string;
  /** `code` as the host compiled it, when it did. */
  compiled?: string;
  storageKey: string;
  mount: HTMLElement;
  post(message: FrameToHostMessage): void;
  isCurrent(): boolean;
}

let framePipeline: Pipeline | null = null;
let root: ReactRootLike | null = null;
let rootContainer: HTMLElement | null = null;

function frame(): Pipeline {
  framePipeline ??= createPipeline(framePipelineOptions());
  return framePipeline;
}

/**
 * Renders a component canvas into `mount`: posts `loadingLibs` (only when modules must be
 * fetched), `loadReport`, then `rendered` or `error`. An overtaken render posts and mounts
 * nothing. Never rejects.
 */
export async function renderComponentCanvas(ctx: ComponentRenderContext): Promise<void> {
  const outcome = await frame().loadComponent(ctx.code, {
    ...(ctx.compiled === undefined ? {} : { compiled: ctx.compiled }),
    isCurrent: ctx.isCurrent,
    onLoadingLibs: (libs) => ctx.post({ type: 'loadingLibs', libs }),
  });
  if (outcome.status === 'stale' || !ctx.isCurrent()) return;
  const { report } = outcome;
  if (outcome.status === 'ready') {
    try {
      if (!root || rootContainer !== ctx.mount) {
        root?.unmount();
        root = (outcome.react.ReactDOM as ReactDomClientLike).createRoot(ctx.mount);
        rootContainer = ctx.mount;
      }
      // Mounting is asynchronous: an error React throws while rendering reaches the host later
      // through the frame's error forwarding.
      root.render(outcome.react.React.createElement(outcome.component));
    } catch (error) {
      report.status = 'error';
      report.error = formatRuntimeError(error);
    }
  }
  ctx.post({ type: 'loadReport', report });
  if (report.status === 'rendered') ctx.post({ type: 'rendered' });
  else ctx.post({ type: 'error', message: report.error ?? formatRuntimeError(null) });
}

/** Unmounts the mounted component at once (synchronously) and forgets the React root. */
export function unmountComponentCanvas(): void {
  const current = root;
  root = null;
  rootContainer = null;
  current?.unmount();
}

/**
 * Starts loading React, the built-in libraries and (unless the host compiles) the compiler,
 * right after `ready`, then renders a sample out of sight.
 */
export function warmUpPipeline(options: WarmUpOptions = {}): void {
  frame().warmUp(options);
}
