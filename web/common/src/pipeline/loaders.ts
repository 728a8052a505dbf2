// Script and module loading of the pipeline.
import { MESSAGES, RuntimeDependencyError } from './errors';

/**
 * Appends a classic script to the head; resolves once it has run. With `integrity` (a CDN copy of
 * a pinned file) the browser runs it only if its bytes match.
 */
export function loadScript(src: string, doc: Document = document, integrity?: string): Promise<void> {
  return new Promise((resolve, reject) => {
    const script = doc.createElement('script');
    if (integrity) {
      script.integrity = integrity;
      script.crossOrigin = 'anonymous';
    }
    script.src = src;
    script.async = true;
    script.onload = () => resolve();
    script.onerror = () =>
      reject(new RuntimeDependencyError(MESSAGES.scriptLoadFailed(src), { code: 'script_load_failed' }));
    (doc.head ?? doc.documentElement).appendChild(script);
  });
}

/** The local copy first; the CDN copy only when that fails, its failure passed on. */
export async function loadVendorScript(localSrc: string, cdnSrc: string, doc: Document = document, cdnIntegrity?: string): Promise<void> {
  try {
    await loadScript(localSrc, doc);
  } catch {
    await loadScript(cdnSrc, doc, cdnIntegrity);
  }
}

export class ModuleTimeoutError extends Error {
  constructor(url: string, timeoutMs: number) {
    super(`Timed out after ${Math.round(timeoutMs / 1000)} s loading ${url}`);
    this.name = 'ModuleTimeoutError';
  }
}

/**
 * Imports an ES module by absolute URL. A network that drops packets would leave the import
 * pending for minutes, so it fails after `timeoutMs`; a late success still lands in the
 * browser's module map, which a later attempt then gets at once.
 */
export function importModule(url: string, timeoutMs: number): Promise<Record<string, unknown>> {
  // The specifier is built at run time; bundlers must leave the import to the browser.
  const load = import(/* @vite-ignore */ url) as Promise<Record<string, unknown>>;
  if (!(timeoutMs > 0) || !Number.isFinite(timeoutMs)) return load;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new ModuleTimeoutError(url, timeoutMs)), timeoutMs);
  });
  return Promise.race([load, timeout]).finally(() => clearTimeout(timer));
}

/** A relative address resolved against the page, so `import()` does not resolve it against the script. */
export function absoluteUrl(address: string, doc: Document = document): string {
  return new URL(address, doc.baseURI).href;
}

export function delay(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}
