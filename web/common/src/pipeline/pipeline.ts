// The component pipeline: from a component's source text to a component value and a load report.
// One source serves the workbench's canvas frame and the packaged app's page; every way in which
// the two differ is an option (see `PipelineOptions`).
import type { LoadDependency, LoadReport } from '../frame/protocol';
import { RUNTIME_LIBRARY_GLOBAL_NOT_FOUND } from '../frame/protocol';
import { ComponentExecutionError, MESSAGES, RuntimeDependencyError, formatRuntimeError } from './errors';
import { executeComponentCode, isRenderableComponent, type RequireFn } from './execute';
import { absoluteUrl, delay, importModule, loadScript, loadVendorScript } from './loaders';
import {
  LOCAL_ESM_MODULES,
  RUNTIME_LIBRARY_MODULES,
  SHADCN_UTILS_MODULE,
  cdnModuleUrl,
  describeDependencySource,
  extractRequiredModules,
  hasLocalEsmModule,
  isKnownLib,
  isProjectFileModule,
  isShadcnUiModule,
  isStyleSheetModule,
} from './modules';
import type { ReactDomClientLike, ReactLike, ReactRootLike } from './reactTypes';
import { SHADCN_UTILS } from './shims/cn';
import { createMissingLibraryModule } from './shims/missing';
import { createShadcnUiModule } from './shims/shadcn';
import { TranspileCache, WARM_UP_SOURCE, transpileWith, type BabelLike } from './transpile';
import { WARM_UP_RENDERS, warmUpComponent } from './warmUp';

export const BABEL_VERSION = '7.29.7';

/**
 * Script-CDN copies of the pinned libraries, used only when a local copy fails to load. Their
 * hashes are those of the same files in the npm packages (checked by a unit test), so a CDN
 * answer that differs is refused instead of run.
 */
export const PINNED_CDN_SCRIPTS = {
  babel: {
    path: `@babel/standalone@${BABEL_VERSION}/babel.min.js`,
    integrity: 'sha384-ezQ6HS3FLspd9te19o2McUV6FAK091+GG7KO54f/R8DKgCDi7fULhapNrd5LY+vG',
  },
  propTypes: {
    path: 'prop-types@15.8.1/prop-types.min.js',
    integrity: 'sha384-/AfDwVDXNopzPvhxMPQ11y1OCpR6mVkWx47qzSwIiquvxkcMkZddEzDNtIOtfCpk',
  },
  lucideReact: {
    path: 'lucide-react@0.344.0/dist/umd/lucide-react.js',
    integrity: 'sha384-pVMDTUgqhJDTLNTjJQ8pk9/nYzX+iUpIhghNZ4k2HnuP7MX2Htvdcevo014gAgg7',
  },
  recharts: {
    path: 'recharts@2.12.7/umd/Recharts.js',
    integrity: 'sha384-d1XH4LhwLW8j0l6VXMP8yJabdGY9ZqtZk7k7PaPk5NoUCcZ/hDkL5aaKioKQbcZg',
  },
} as const;

/** A React the host page already has; the pipeline then loads none. */
export interface ProvidedReact {
  React: ReactLike;
  /** What `require("react-dom")` gives. */
  reactDom: unknown;
}

export interface PipelineOptions {
  /** Folder of the local library copies, ending in "/" ("./vendor/" in the frame, "/vendor/" in the app page). */
  vendorBaseUrl: string;
  esmCdnBaseUrl: string;
  /** Script CDN of the pinned library copies (`PINNED_CDN_SCRIPTS`), tried when a local copy fails. */
  scriptCdnBaseUrl: string;
  /** The page's own React, or null to load React from the local copies (CDN fallback). */
  react: ProvidedReact | null;
  /** Load the chart/icon libraries before every first render, or only when the code requires one. */
  runtimeLibraries: 'always' | 'when-required';
  /** Resolve and report each required built-in module. */
  reportBuiltins: boolean;
  /** One at a time with every outcome recorded, or all at once failing on the first failure. */
  unknownModules: 'sequential' | 'parallel';
  /** What a module that resolves to nothing gives: boxes naming the missing members, or {}. */
  missingModule: 'proxy' | 'empty';
  /** Error text when the code yields nothing renderable. */
  noComponentMessage: string;
  /** A module import from a CDN fails after this long. */
  moduleTimeoutMs: number;
  /** Pause after the chart/icon libraries load, before their first use. */
  libraryPauseMs: number;
  /** The page whose globals and document are used; the current window by default. */
  window?: Window;
}

export interface ReactRuntime {
  React: ReactLike;
  /** The value of `require("react-dom")`. */
  ReactDOM: unknown;
}

export interface LoadHooks {
  /** False once a newer render has started: nothing more is reported and nothing is mounted. */
  isCurrent?(): boolean;
  /** Modules that must be fetched before this render can finish. */
  onLoadingLibs?(libs: string[]): void;
  /** The code as the host already compiled it; then the compiler is neither loaded nor run. */
  compiled?: string;
  /** Called with the compiled code when this load compiled it. */
  onCompiled?(compiled: string): void;
}

export interface WarmUpOptions {
  /** Load the compiler and compile a sample (false: the host compiles and sends compiled code). */
  compiler?: boolean;
  /** Called once the warm-up has done all it does (also when a step of it failed). */
  onWarm?(): void;
}

export type LoadOutcome =
  | { status: 'ready'; component: unknown; report: LoadReport; react: ReactRuntime }
  | { status: 'failed'; message: string; report: LoadReport }
  | { status: 'stale' };

type Globals = Record<string, unknown>;

class Stale {}

/** A memo of one loading task that forgets a failure, so a later call tries again. */
function memoUntilFailure<T>(task: () => Promise<T>): () => Promise<T> {
  let pending: Promise<T> | null = null;
  return () => {
    if (pending) return pending;
    const started = task();
    pending = started;
    started.catch(() => {
      if (pending === started) pending = null;
    });
    return started;
  };
}

export function createPipeline(options: PipelineOptions) {
  const win = options.window ?? window;
  const globals = win as unknown as Globals;
  const doc = win.document;
  const vendor = (file: string) => options.vendorBaseUrl + file;
  const scriptCdn = (path: string) => `${options.scriptCdnBaseUrl.replace(/\/+$/, '')}/${path}`;
  const vendorScript = (file: string, pinned: (typeof PINNED_CDN_SCRIPTS)[keyof typeof PINNED_CDN_SCRIPTS]) =>
    loadVendorScript(vendor(file), scriptCdn(pinned.path), doc, pinned.integrity);
  const esmCdn = options.esmCdnBaseUrl.replace(/\/+$/, '');

  const libraryCache = new Map<string, unknown>();
  const shadcnUiProxies = new Map<string, object>();
  const transpileCache = new TranspileCache();
  // Renders asked for so far; the warm-up render is only worth it before the first.
  let componentLoads = 0;
  let reactRuntime: ReactRuntime | null = options.react
    ? { React: options.react.React, ReactDOM: options.react.reactDom }
    : null;

  function currentReact(): ReactLike {
    const React = reactRuntime?.React ?? (globals.React as ReactLike | undefined);
    if (!React) throw new Error('React is not loaded.');
    return React;
  }

  // ---- libraries -----------------------------------------------------------------------------

  const loadReact = memoUntilFailure(async (): Promise<ReactRuntime> => {
    let React: unknown;
    let ReactDOM: unknown;
    try {
      // One after the other: the DOM bundle reads the React global when it runs.
      await loadScript(vendor('react.production.min.js'), doc);
      await loadScript(vendor('react-dom.production.min.js'), doc);
      React = globals.React;
      ReactDOM = globals.ReactDOM;
      if (!React || !ReactDOM || typeof (ReactDOM as Partial<ReactDomClientLike>).createRoot !== 'function') {
        throw new Error('React globals missing');
      }
    } catch {
      const [reactModule, clientModule] = await Promise.all([
        importModule(`${esmCdn}/react@18`, options.moduleTimeoutMs),
        importModule(`${esmCdn}/react-dom@18/client`, options.moduleTimeoutMs),
      ]);
      React = reactModule.default ?? reactModule;
      ReactDOM = clientModule;
      globals.ReactDOM = ReactDOM;
    }
    // The icon bundle reads the lower-case global when it starts.
    globals.React = React;
    globals.react = React;
    return { React: React as ReactLike, ReactDOM };
  });

  async function ensureReact(): Promise<ReactRuntime> {
    if (reactRuntime) return reactRuntime;
    reactRuntime = await loadReact();
    return reactRuntime;
  }

  const loadBabel = memoUntilFailure(async (): Promise<BabelLike> => {
    try {
      // Pinned: the current major of the compiler rejects the transpile options.
      const { path, integrity } = PINNED_CDN_SCRIPTS.babel;
      await loadVendorScript(vendor('babel.min.js'), scriptCdn(path), doc, integrity);
    } catch (cause) {
      throw new RuntimeDependencyError(MESSAGES.babelUnavailable, { code: 'babel_unavailable', cause });
    }
    const babel = globals.Babel as BabelLike | undefined;
    if (!babel) {
      throw new RuntimeDependencyError(MESSAGES.babelUnavailable, {
        code: 'babel_unavailable',
        cause: new Error('The compiler script ran but set no Babel global.'),
      });
    }
    return babel;
  });

  async function ensureBabelReady(): Promise<BabelLike> {
    const babel = globals.Babel as BabelLike | undefined;
    return babel ?? loadBabel();
  }

  const loadRuntimeLibraries = memoUntilFailure(async (): Promise<void> => {
    try {
      // The bundles read the React globals when they run.
      await ensureReact();
      await Promise.all([
        globals.PropTypes ? null : vendorScript('prop-types.min.js', PINNED_CDN_SCRIPTS.propTypes),
        globals.LucideReact ? null : vendorScript('lucide-react.umd.js', PINNED_CDN_SCRIPTS.lucideReact),
      ]);
      // Last: the chart bundle reads React, PropTypes and ReactDOM when it runs.
      if (!globals.Recharts) {
        await vendorScript('recharts.umd.js', PINNED_CDN_SCRIPTS.recharts);
      }
      await delay(options.libraryPauseMs);
    } catch (cause) {
      throw new RuntimeDependencyError(MESSAGES.librariesUnavailable, { code: 'runtime_libraries_unavailable', cause });
    }
  });

  async function ensureRuntimeLibrariesReady(): Promise<void> {
    if (globals.Recharts && globals.LucideReact) return;
    return loadRuntimeLibraries();
  }

  /**
   * Starts loading React, the compiler and (in the frame) the chart/icon libraries in the
   * background; in the frame it then renders a sample canvas out of sight (`warmUpRender`).
   */
  function warmUp({ compiler = true, onWarm }: WarmUpOptions = {}): void {
    const quiet = () => {};
    const compilerWarm = compiler
      ? ensureBabelReady().then(
          (babel) =>
            // After the load's own task; a render's first transform would pay this cost anyway.
            new Promise<void>((resolve) =>
              setTimeout(() => {
                try {
                  transpileWith(babel, WARM_UP_SOURCE);
                } catch {
                  // Only a warm-up.
                }
                resolve();
              }, 0),
            ),
        )
      : Promise.resolve();
    const librariesWarm =
      options.runtimeLibraries === 'always' ? ensureRuntimeLibrariesReady().then(() => warmUpRender()) : options.react ? Promise.resolve() : ensureReact();
    Promise.all([compilerWarm.catch(quiet), librariesWarm.catch(quiet)]).then(() => onWarm?.(), quiet);
  }

  /**
   * Renders the warm-up canvas `WARM_UP_RENDERS` times, each in a task of its own, in a hidden
   * element that it removes again, so that the first real canvas of this page does not pay for
   * cold library code, the utility-CSS generator's start and the first layout. Only while this
   * page has mounted no canvas: one that arrives meanwhile waits for one render at most.
   */
  async function warmUpRender(): Promise<void> {
    const react = await ensureReact();
    const dom = react.ReactDOM as Partial<ReactDomClientLike> & { flushSync?(run: () => void): void };
    if (typeof dom.createRoot !== 'function' || typeof dom.flushSync !== 'function') return;
    const element = react.React.createElement(warmUpComponent(react.React, resolveRuntimeLibrary));
    for (let round = 0; round < WARM_UP_RENDERS && componentLoads === 0; round++) {
      const host = doc.createElement('div');
      host.setAttribute('aria-hidden', 'true');
      host.style.cssText = 'position:absolute;left:-10000px;top:0;width:640px;visibility:hidden;pointer-events:none;';
      (doc.body ?? doc.documentElement).appendChild(host);
      let root: ReactRootLike | null = null;
      try {
        root = dom.createRoot(host);
        dom.flushSync(() => root!.render(element));
        host.getBoundingClientRect();
      } finally {
        root?.unmount();
        host.remove();
      }
      // The utility-CSS generator answers the new classes in a microtask; give it its turn.
      await delay(0);
    }
  }

  // ---- module resolution ---------------------------------------------------------------------

  function knownLibValue(name: string): unknown {
    switch (name) {
      case 'react':
        return reactRuntime?.React;
      case 'react-dom':
        return reactRuntime?.ReactDOM;
      case 'recharts':
        return globals.Recharts;
      case 'lucide-react':
        return globals.LucideReact;
      case 'prop-types':
        return globals.PropTypes;
      case SHADCN_UTILS_MODULE:
        return SHADCN_UTILS;
      default:
        return undefined;
    }
  }

  function createShadcnUiProxy(modulePath: string): object {
    let proxy = shadcnUiProxies.get(modulePath);
    if (!proxy) {
      proxy = createShadcnUiModule(currentReact);
      shadcnUiProxies.set(modulePath, proxy);
    }
    return proxy;
  }

  function createMissingLibraryProxy(name: string): object {
    return createMissingLibraryModule(currentReact, name);
  }

  function resolveRuntimeLibrary(name: string): unknown {
    if (isShadcnUiModule(name)) return createShadcnUiProxy(name);
    if (isKnownLib(name)) {
      const value = knownLibValue(name);
      if (value !== undefined && value !== null) return value;
    }
    if (libraryCache.has(name)) return libraryCache.get(name);
    const global = globals[name];
    return global === undefined || global === null ? null : global;
  }

  // Style sheets are empty modules and project files fail the render: neither is ever fetched.
  const isLocalOnly = (name: string) => isStyleSheetModule(name) || isProjectFileModule(name);

  function getUnknownModules(transpiledCode: string): string[] {
    return extractRequiredModules(transpiledCode).filter(
      (name) => !isKnownLib(name) && !libraryCache.has(name) && !isShadcnUiModule(name) && !isLocalOnly(name),
    );
  }

  function sourceOf(name: string) {
    return describeDependencySource(name, esmCdn);
  }

  async function loadLibraryFromCDN(name: string): Promise<unknown> {
    if (libraryCache.has(name)) return libraryCache.get(name);
    if (isKnownLib(name)) {
      const value = knownLibValue(name);
      if (value !== undefined && value !== null) return value;
    }
    const url = hasLocalEsmModule(name)
      ? absoluteUrl(vendor(LOCAL_ESM_MODULES[name]!), doc)
      : cdnModuleUrl(name, esmCdn);
    let namespace: Record<string, unknown>;
    try {
      namespace = await importModule(url, options.moduleTimeoutMs);
    } catch (cause) {
      throw new RuntimeDependencyError(MESSAGES.externalDependency(name), {
        code: 'external_dependency_load_failed',
        cause,
      });
    }
    const value = moduleValue(namespace);
    libraryCache.set(name, value);
    return value;
  }

  // ---- the render steps ----------------------------------------------------------------------

  function transpileComponentCode(code: string, babel: BabelLike): string {
    const cached = transpileCache.get(code);
    if (cached !== undefined) return cached;
    const transpiled = transpileWith(babel, code);
    transpileCache.set(code, transpiled);
    return transpiled;
  }

  async function loadUnknownModules(unknown: string[], report: LoadReport, hooks: LoadHooks, check: () => void) {
    if (unknown.length === 0) return;
    if (options.unknownModules === 'sequential') {
      check();
      hooks.onLoadingLibs?.([...unknown]);
      let firstFailure: unknown = null;
      for (const name of unknown) {
        try {
          await loadLibraryFromCDN(name);
          report.dependencies.push({ name, source: sourceOf(name), status: 'loaded', error: null });
        } catch (error) {
          report.dependencies.push({ name, source: sourceOf(name), status: 'failed', error: formatRuntimeError(error) });
          firstFailure ??= error;
        }
        check();
      }
      if (firstFailure) throw firstFailure;
      return;
    }
    const entries: LoadDependency[] = unknown.map((name) => ({ name, source: sourceOf(name), status: 'loaded', error: null }));
    report.dependencies.push(...entries);
    // The first failure to happen ends the run; the others go on and are cached when they succeed.
    await Promise.all(
      unknown.map((name, i) =>
        loadLibraryFromCDN(name).catch((error) => {
          entries[i]!.status = 'failed';
          entries[i]!.error = formatRuntimeError(error);
          throw error;
        }),
      ),
    );
  }

  /**
   * Everything up to the component value: libraries, compiling, modules, evaluation and the
   * renderable test. Never rejects; a render overtaken by a newer one comes back as "stale".
   */
  async function loadComponent(code: string, hooks: LoadHooks = {}): Promise<LoadOutcome> {
    componentLoads++;
    const report: LoadReport = { kind: 'component', dependencies: [], status: 'rendered', error: null };
    const isCurrent = hooks.isCurrent ?? (() => true);
    const check = () => {
      if (!isCurrent()) throw new Stale();
    };
    const fail = (message: string): LoadOutcome => {
      report.status = 'error';
      report.error = message;
      return { status: 'failed', message, report };
    };
    try {
      const react = await ensureReact();
      check();
      const babel = hooks.compiled === undefined ? await ensureBabelReady() : null;
      check();
      if (options.runtimeLibraries === 'always') {
        await ensureRuntimeLibrariesReady();
        check();
      }
      const transpiled = babel ? transpileComponentCode(code, babel) : hooks.compiled!;
      if (babel) hooks.onCompiled?.(transpiled);
      const allRequired = extractRequiredModules(transpiled);
      const projectFile = allRequired.find(isProjectFileModule);
      if (projectFile !== undefined) {
        throw new RuntimeDependencyError(MESSAGES.projectFileNotPasted(projectFile), { code: 'project_file_not_pasted' });
      }
      // Style sheets are left out of the report: nothing is loaded for them.
      const required = allRequired.filter((name) => !isStyleSheetModule(name));
      if (options.runtimeLibraries === 'when-required' && required.some((name) => RUNTIME_LIBRARY_MODULES.includes(name))) {
        await ensureRuntimeLibrariesReady();
        check();
      }
      const unknown = getUnknownModules(transpiled);
      if (options.reportBuiltins) {
        const unknownSet = new Set(unknown);
        for (const name of required) {
          if (unknownSet.has(name)) continue;
          const found = resolveRuntimeLibrary(name) !== null;
          report.dependencies.push({
            name,
            source: sourceOf(name),
            status: found ? 'loaded' : 'failed',
            error: found ? null : RUNTIME_LIBRARY_GLOBAL_NOT_FOUND,
          });
        }
      }
      await loadUnknownModules(unknown, report, hooks, check);
      check();
      const requireFn: RequireFn = (name) =>
        isStyleSheetModule(name)
          ? {}
          : (resolveRuntimeLibrary(name) ?? (options.missingModule === 'proxy' ? createMissingLibraryProxy(name) : {}));
      const component = executeComponentCode(transpiled, requireFn, react.React);
      check();
      if (!isRenderableComponent(component)) return fail(options.noComponentMessage);
      return { status: 'ready', component, report, react };
    } catch (error) {
      if (error instanceof Stale) return { status: 'stale' };
      if (!isCurrent()) return { status: 'stale' };
      return fail(formatRuntimeError(error));
    }
  }

  // What hosts use; the steps above stay inside.
  return { loadComponent, warmUp };
}

export type Pipeline = ReturnType<typeof createPipeline>;

/**
 * The value a fetched module stands for. A module with only a default export is that value. A
 * module with a default and named exports is given as an ES-module-marked copy, so a default
 * import gets the default and named imports get their names (a bare namespace object would make
 * `import x from "m"` yield the namespace, not the default).
 */
export function moduleValue(namespace: Record<string, unknown>): unknown {
  const keys = Object.keys(namespace);
  const hasDefault = namespace.default !== undefined && namespace.default !== null;
  if (hasDefault && keys.length === 1) return namespace.default;
  if (hasDefault) return Object.freeze({ ...namespace, __esModule: true });
  return namespace;
}

export { ComponentExecutionError, RuntimeDependencyError };
