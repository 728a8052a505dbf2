// Copies the canvas frame's pinned library files from node_modules into
// <outDir>/canvas-runtime/vendor/ and builds <outDir>/canvas-runtime/tailwindcss.js, the in-browser
// Tailwind CSS build. Versions are checked so a changed lock file cannot slip a different library
// under the frame's fixed file names.
//
//   node scripts/build-vendor.mjs --outDir <dir>
import { build } from 'esbuild';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import fs from 'node:fs/promises';
import path from 'node:path';

const scriptsDir = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(scriptsDir, '..', 'package.json'));

const PINNED = {
  react: '18.3.1',
  'react-dom': '18.3.1',
  '@babel/standalone': '7.29.7',
  'prop-types': '15.8.1',
  'lucide-react': '0.344.0',
  recharts: '2.12.7',
  classnames: '2.5.1',
  tailwindcss: '3.4.17',
};

const COPIES = [
  ['react', 'umd/react.production.min.js', 'react.production.min.js'],
  ['react-dom', 'umd/react-dom.production.min.js', 'react-dom.production.min.js'],
  ['@babel/standalone', 'babel.min.js', 'babel.min.js'],
  ['prop-types', 'prop-types.min.js', 'prop-types.min.js'],
  ['lucide-react', 'dist/umd/lucide-react.min.js', 'lucide-react.umd.js'],
  ['recharts', 'umd/Recharts.js', 'recharts.umd.js'],
];

function packageDir(name) {
  return path.dirname(require.resolve(`${name}/package.json`));
}

async function checkVersions() {
  for (const [name, version] of Object.entries(PINNED)) {
    const pkg = JSON.parse(await fs.readFile(path.join(packageDir(name), 'package.json'), 'utf8'));
    if (pkg.version !== version) {
      throw new Error(`${name} is ${pkg.version} in node_modules; the canvas frame needs ${version}`);
    }
  }
}

const IDENTIFIER = /^[A-Za-z_$][\w$]*$/;

function namedExports(keys) {
  return [...new Set(keys)].filter((k) => IDENTIFIER.test(k) && k !== 'default').sort();
}

// ES modules for the frame's import map: modules fetched from the ES-module CDN with react kept
// external import these and so share the frame's one React (the UMD globals).
function reExportModule(globalExpr, names, what) {
  const lines = [
    `// ${what}: re-exports the canvas frame's own copy (a page global).`,
    `const m = ${globalExpr};`,
    `if (!m) throw new Error(${JSON.stringify(`${what} is not loaded in this page.`)});`,
    'export default m;',
  ];
  for (const name of names) lines.push(`export const ${name} = m.${name};`);
  return lines.join('\n') + '\n';
}

const JSX_RUNTIME = `// react/jsx-runtime over the canvas frame's own React.
const R = globalThis.React;
if (!R) throw new Error('React is not loaded in this page.');
export const Fragment = R.Fragment;
export function jsx(type, props, key) {
  return R.createElement(type, key === undefined ? props : { ...props, key });
}
export const jsxs = jsx;
export const jsxDEV = jsx;
`;

async function writeImportMapModules(esmDir) {
  const react = require('react');
  const reactDom = require('react-dom');
  const reactDomClient = require('react-dom/client');
  await fs.writeFile(path.join(esmDir, 'react.js'),
    reExportModule('globalThis.React', namedExports(Object.keys(react)), 'React'));
  await fs.writeFile(path.join(esmDir, 'react-dom.js'),
    reExportModule('globalThis.ReactDOM', namedExports(Object.keys(reactDom)), 'ReactDOM'));
  await fs.writeFile(path.join(esmDir, 'react-dom-client.js'),
    reExportModule('globalThis.ReactDOM', namedExports(Object.keys(reactDomClient)), 'ReactDOM'));
  await fs.writeFile(path.join(esmDir, 'react-jsx-runtime.js'), JSX_RUNTIME);
}

async function buildClassnames(esmDir) {
  // One default export (the classnames function), as the frame's one-export rule expects.
  await build({
    stdin: { contents: "export { default } from 'classnames';", resolveDir: scriptsDir, loader: 'js' },
    bundle: true,
    format: 'esm',
    minify: true,
    legalComments: 'inline',
    outfile: path.join(esmDir, 'classnames.js'),
    logLevel: 'warning',
  });
}

// Node built-ins that Tailwind's compiler imports. In the page it only needs the preflight
// style sheet from `fs` and a few path helpers; everything else is never reached.
function nodeShims(preflightCss) {
  const shims = {
    fs: `
      const PREFLIGHT = ${JSON.stringify(preflightCss)};
      function readFileSync(file) {
        if (String(file).endsWith('preflight.css')) return PREFLIGHT;
        throw new Error('No file system in the browser: ' + file);
      }
      function unavailable() { throw new Error('No file system in the browser'); }
      export default { readFileSync, statSync: unavailable, realpathSync: unavailable, existsSync: () => false,
        promises: { readFile: async (f) => readFileSync(f) } };`,
    path: `
      function normalize(p) {
        const abs = p.startsWith('/');
        const out = [];
        for (const part of p.split('/')) {
          if (!part || part === '.') continue;
          if (part === '..') out.pop(); else out.push(part);
        }
        return (abs ? '/' : '') + out.join('/');
      }
      export const sep = '/';
      export function join(...parts) { return normalize(parts.filter(Boolean).join('/')); }
      export function resolve(...parts) { return normalize('/' + parts.filter(Boolean).join('/')); }
      export function dirname(p) { const i = p.lastIndexOf('/'); return i <= 0 ? '/' : p.slice(0, i); }
      export function basename(p) { return p.slice(p.lastIndexOf('/') + 1); }
      export function extname(p) { const b = basename(p); const i = b.lastIndexOf('.'); return i <= 0 ? '' : b.slice(i); }
      export function relative(from, to) { return to; }
      export function isAbsolute(p) { return p.startsWith('/'); }
      export default { sep, join, resolve, dirname, basename, extname, relative, isAbsolute, normalize };`,
    url: `
      export function pathToFileURL(p) { return new URL('file://' + p); }
      export function fileURLToPath(u) { return String(u).replace(/^file:\\/\\//, ''); }
      export const URL = globalThis.URL;
      export default { pathToFileURL, fileURLToPath, URL };`,
  };
  return {
    name: 'node-shims',
    setup(b) {
      b.onResolve({ filter: /^(node:)?(fs|path|url|os|crypto|module|util|tty|v8|child_process)$/ }, (args) => ({
        path: args.path.replace(/^node:/, ''),
        namespace: 'node-shim',
      }));
      b.onLoad({ filter: /.*/, namespace: 'node-shim' }, (args) => ({
        contents: shims[args.path]
          ?? `const unavailable = new Proxy({}, { get: () => () => { throw new Error('${args.path} is not available in the browser'); } });
              export default unavailable;`,
        loader: 'js',
      }));
    },
  };
}

async function buildTailwind(outFile) {
  const preflightCss = await fs.readFile(path.join(packageDir('tailwindcss'), 'lib', 'css', 'preflight.css'), 'utf8');
  await build({
    entryPoints: [path.join(scriptsDir, 'tailwind-in-browser.js')],
    bundle: true,
    format: 'iife',
    platform: 'browser',
    target: 'es2020',
    minify: !process.env.QUILLO_VENDOR_DEBUG,
    legalComments: 'none',
    outfile: outFile,
    logLevel: 'warning',
    plugins: [nodeShims(preflightCss)],
    define: {
      'process.env.NODE_ENV': '"production"',
      'process.env.DEBUG': 'undefined',
      'process.env.JEST_WORKER_ID': 'undefined',
      'process.env.OXIDE': 'undefined',
      __dirname: '"/"',
      __filename: '"/index.js"',
    },
    banner: {
      js: '/* Tailwind CSS 3.4.17 (MIT), built for the browser. */\n'
        + 'var process = globalThis.process || { env: {}, argv: [], platform: "browser", cwd: function () { return "/"; } };',
    },
  });
}

/**
 * The pinned library files under their fixed names in `vendorDir` (the compiler, React, the chart
 * and icon bundles, prop-types) and `esm/classnames.js`. The packaged app's page uses these too.
 */
export async function copyPinnedLibraries(vendorDir) {
  await checkVersions();
  const esmDir = path.join(vendorDir, 'esm');
  await fs.mkdir(esmDir, { recursive: true });
  await Promise.all([
    ...COPIES.map(([name, from, to]) => fs.copyFile(path.join(packageDir(name), from), path.join(vendorDir, to))),
    buildClassnames(esmDir),
  ]);
}

export async function buildVendor(outDir) {
  const runtimeDir = path.join(outDir, 'canvas-runtime');
  const vendorDir = path.join(runtimeDir, 'vendor');
  await copyPinnedLibraries(vendorDir);
  await Promise.all([
    writeImportMapModules(path.join(vendorDir, 'esm')),
    buildTailwind(path.join(runtimeDir, 'tailwindcss.js')),
  ]);
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const i = process.argv.indexOf('--outDir');
  const outDir = i > 0 ? path.resolve(process.argv[i + 1]) : path.join(scriptsDir, '..', 'dist');
  await buildVendor(outDir);
}
