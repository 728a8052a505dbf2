// Generates the packaged app's style sheet with Tailwind CSS 3: the default theme with its base
// reset, and exactly the classes of the table in tailwind-classes.mjs (the safelist). Nothing is
// read from the page's sources, so the sheet is the same for every app. The page takes it as a
// table: the base (reset, variable defaults, keyframes) and each class's rules in the sheet's
// order, which it applies as classes come into use (src/utilityStyles.ts).
import { createHash } from 'node:crypto';
import fs from 'node:fs/promises';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { transform } from 'lightningcss';
import postcss from 'postcss';
import tailwindcss from 'tailwindcss';
import { runtimeClassList } from './tailwind-classes.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(import.meta.url);
// Generating the sheet takes Tailwind many seconds; its result depends only on the class list
// and Tailwind's version, so it is kept under node_modules/.cache by that key.
const CACHE_DIR = path.resolve(here, '../../../node_modules/.cache/quillo-runtime-styles');

/** The module of the sheet's table (`UtilityRuleTable` in src/utilityStyles.ts). */
export const RULE_TABLE_ID = 'virtual:tailwind-rule-table';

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

// A utility's selector starts with its class (".w-1\\/2", ".space-y-4 > :not([hidden]) ~ ...").
const UTILITY_SELECTOR = /^\.((?:\\[0-9a-fA-F]{1,6} ?|\\.|[\w-])+)/;
const unescapeClass = (escaped) =>
  escaped.replace(/\\([0-9a-fA-F]{1,6}) ?|\\(.)/g, (_, hex, char) => (hex ? String.fromCodePoint(parseInt(hex, 16)) : char));

/**
 * The minified sheet as a table: `base` holds every rule that is not a utility's (the reset, the
 * variable defaults, the keyframes); `rules` one line per utility rule, "class\trule", in the
 * sheet's order, which decides between two utilities that set one property.
 */
export function ruleTable(css) {
  const { code } = transform({ filename: 'tailwind-safelist.css', code: Buffer.from(css), minify: true });
  const base = [];
  const rules = [];
  for (const node of postcss.parse(code.toString()).nodes) {
    const utility = node.type === 'rule' ? UTILITY_SELECTOR.exec(node.selector) : null;
    if (utility) rules.push(`${unescapeClass(utility[1])}\t${node.toString()}`);
    else base.push(node.toString());
  }
  return { base: base.join(''), rules: rules.join('\n') };
}

/** The Vite plugin behind `import('virtual:tailwind-rule-table')`, the sheet's table. */
export function tailwindSafelistPlugin() {
  const resolved = '\0' + RULE_TABLE_ID;
  return {
    name: 'quillo-tailwind-safelist',
    resolveId: (id) => (id === RULE_TABLE_ID ? resolved : null),
    async load(id) {
      if (id !== resolved) return null;
      const { base, rules } = ruleTable(await buildRuntimeStyleSheet());
      return `export const base = ${JSON.stringify(base)};\nexport const rules = ${JSON.stringify(rules)};\n`;
    },
  };
}
