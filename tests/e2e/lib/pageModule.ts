/**
 * Page modules of the workbench bundled for a test, to run inside the real workbench page
 * through its real bridge: the test reaches what the module puts on `window`.
 */
import { build } from 'esbuild';

export interface BundleOptions {
  /** Module path (as imported) → file that replaces it, e.g. a recorder for analytics. */
  replace?: Record<string, string>;
}

/** One IIFE script of `entry` and everything it imports. */
export async function bundlePageModule(entry: string, { replace = {} }: BundleOptions = {}): Promise<string> {
  const result = await build({
    entryPoints: [entry],
    bundle: true,
    format: 'iife',
    platform: 'browser',
    target: 'es2022',
    write: false,
    logLevel: 'silent',
    define: { 'import.meta.env': '{}' },
    plugins: [
      {
        name: 'replace-modules',
        setup(b) {
          for (const [specifier, file] of Object.entries(replace)) {
            const filter = new RegExp(`^${specifier.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&')}$`);
            b.onResolve({ filter }, () => ({ path: file }));
          }
        },
      },
    ],
  });
  return result.outputFiles[0].text;
}

/** Runs the bundled script in the page. */
export async function loadPageModule(browser: WebdriverIO.Browser, script: string): Promise<void> {
  await browser.execute(script);
}
