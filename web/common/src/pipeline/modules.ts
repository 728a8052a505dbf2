// Pure rules about the modules a component requires: names, where they resolve, what counts as
// built in. No page state here, so every rule is unit-tested on its own.
import type { DependencySource } from '../frame/protocol';

/** Every module under this prefix resolves to a shadcn/ui shim module. */
export const SHADCN_UI_PREFIX = '@/components/ui/';
/** The `cn` helper module of a shadcn/ui project. */
export const SHADCN_UTILS_MODULE = '@/lib/utils';

/** Built-in modules, read from the page at the moment they are required. */
export const KNOWN_LIB_NAMES = ['react', 'react-dom', 'recharts', 'lucide-react', 'prop-types', SHADCN_UTILS_MODULE] as const;
export type KnownLibName = (typeof KNOWN_LIB_NAMES)[number];

/** Modules whose use makes a page that loads libraries on demand load the chart/icon bundles. */
export const RUNTIME_LIBRARY_MODULES: readonly string[] = ['recharts', 'lucide-react', 'prop-types'];

/** Modules held as local ES-module files, relative to the vendor folder. */
export const LOCAL_ESM_MODULES: Readonly<Record<string, string>> = {
  classnames: 'esm/classnames.js',
};

const knownSet: ReadonlySet<string> = new Set(KNOWN_LIB_NAMES);

export function isKnownLib(name: string): name is KnownLibName {
  return knownSet.has(name);
}

export function isShadcnUiModule(name: string): boolean {
  return name.startsWith(SHADCN_UI_PREFIX);
}

export function hasLocalEsmModule(name: string): boolean {
  return Object.prototype.hasOwnProperty.call(LOCAL_ESM_MODULES, name);
}

/**
 * A style sheet (`import './App.css'`, `import 'tailwindcss/tailwind.css'`): the frame styles
 * canvases with its own utility CSS, so such an import is an empty module, never fetched.
 */
export function isStyleSheetModule(name: string): boolean {
  return /\.css(?:[?#].*)?$/i.test(name);
}

/**
 * A file of the project the component was copied from (`./App`, `../components/Chart`,
 * `/src/util`, or a `@/` path other than the shims): only the pasted file is here, and a CDN
 * would answer such a path with something unrelated, so it is never fetched.
 */
export function isProjectFileModule(name: string): boolean {
  if (isStyleSheetModule(name)) return false;
  if (name === '.' || name === '..' || /^\.{0,2}\//.test(name)) return true;
  return name.startsWith('@/') && !isShadcnUiModule(name) && name !== SHADCN_UTILS_MODULE;
}

// A leading run of "use client" / "use server" directives, the byte-order mark included in the
// white space before it.
const CLIENT_DIRECTIVES = /^[\s\uFEFF]*(?:(['"])use (?:client|server)\1\s*;?\s*)+/i;

export function stripClientDirectives(code: string): string {
  return code.replace(CLIENT_DIRECTIVES, '');
}

// The whole text is scanned, strings and comments included, as the compiler's CommonJS output
// is what is read here.
const REQUIRE_CALL = /\brequire\s*\(\s*(?:'([^'\\\n]*)'|"([^"\\\n]*)")\s*\)/g;

/** Module names of every `require("…")` call, de-duplicated, in order of first appearance. */
export function extractRequiredModules(transpiledCode: string): string[] {
  const seen = new Set<string>();
  for (const match of transpiledCode.matchAll(REQUIRE_CALL)) {
    seen.add(match[1] ?? match[2] ?? '');
  }
  return [...seen];
}

/** The host name of a CDN base URL, as used in "cdn:" dependency labels. */
export function cdnHostName(baseUrl: string): string {
  try {
    return new URL(baseUrl).hostname;
  } catch {
    return baseUrl;
  }
}

export function describeDependencySource(name: string, esmCdnBaseUrl: string): DependencySource {
  if (isShadcnUiModule(name)) return 'shadcn-shim';
  if (name === SHADCN_UTILS_MODULE) return 'cn-shim';
  if (isKnownLib(name)) return 'runtime';
  if (hasLocalEsmModule(name)) return 'vendor';
  return `cdn:${cdnHostName(esmCdnBaseUrl)}`;
}

/**
 * The CDN address of a module; `react` and `react-dom` are left out of its bundle so it uses
 * the page's own copy.
 */
export function cdnModuleUrl(name: string, esmCdnBaseUrl: string): string {
  return `${esmCdnBaseUrl.replace(/\/+$/, '')}/${name}?external=react,react-dom`;
}
