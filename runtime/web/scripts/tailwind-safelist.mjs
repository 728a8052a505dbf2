// Generates the packaged app's style sheet with Tailwind CSS 3: the default theme with its base
// reset, and exactly the classes of the table in tailwind-classes.mjs (the safelist). Nothing is
// read from the page's sources, so the sheet is the same for every app.
import { createHash } from 'node:crypto';
import fs from 'node:fs/promises';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import postcss from 'postcss';
import tailwindcss from 'tailwindcss';
import { runtimeClassList } from './tailwind-classes.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(import.meta.url);
// Generating the sheet takes Tailwind many seconds; its result depends only on the class list
// and Tailwind's version, so it is kept under node_modules/.cache by that key.
const CACHE_DIR = path.resolve(here, '../../../node_modules/.cache/quillo-runtime-styles');

export const STYLE_SHEET_ID = 'virtual:tailwind-safelist.css';

export function runtimeTailwindConfig() {
  return {
    // No source is scanned: a fixed sheet, whatever the page's own code names.
    content: [{ raw: '', extension: 'html' }],
    safelist: runtimeClassList(),
    corePlugins: { container: false },
    theme: {},
    plugins: [],
  };
}

async function generate() {
  const result = await postcss([tailwindcss(runtimeTailwindConfig())]).process('@tailwind base;\n@tailwind utilities;\n', {
    from: undefined,
  });
  return result.css;
}

export async function buildRuntimeStyleSheet() {
  const version = require('tailwindcss/package.json').version;
  const key = createHash('sha256').update(version).update('\0').update(JSON.stringify(runtimeTailwindConfig())).digest('hex').slice(0, 24);
  const cached = path.join(CACHE_DIR, `${key}.css`);
  try {
    return await fs.readFile(cached, 'utf8');
  } catch {
    // Not generated yet.
  }
  const css = await generate();
  await fs.mkdir(CACHE_DIR, { recursive: true });
  const partial = `${cached}.${process.pid}.tmp`;
  await fs.writeFile(partial, css);
  await fs.rename(partial, cached);
  return css;
}

/** The Vite plugin that serves the generated sheet as `import 'virtual:tailwind-safelist.css'`. */
export function tailwindSafelistPlugin() {
  const resolved = '\0' + STYLE_SHEET_ID;
  return {
    name: 'quillo-tailwind-safelist',
    resolveId: (id) => (id === STYLE_SHEET_ID ? resolved : null),
    load: (id) => (id === resolved ? buildRuntimeStyleSheet() : null),
  };
}
