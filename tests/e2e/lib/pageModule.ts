/**
 * Page modules of the workbench bundled for a test, to run inside the real workbench page
 * through its real bridge: the test reaches what the module puts on `window`.
 */
import path from 'node:path';
import { build } from 'esbuild';

const fixtures = path.join(path.dirname(new URL(import.meta.url).pathname), '..', 'fixtures');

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

/** The workbench's packaging modules (`window.__packagingUnderTest`), analytics recorded. */
export function bundlePackagingUnderTest(): Promise<string> {
  return bundlePageModule(path.join(fixtures, 'packagingUnderTest.ts'), {
    replace: { '../analytics': path.join(fixtures, 'analyticsRecorder.ts') },
  });
}
