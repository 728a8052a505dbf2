// Entry of the in-browser Tailwind CSS build (bundled by build-vendor.mjs into
// canvas-runtime/tailwindcss.js). It generates utility CSS for the classes found in the document
// and keeps generating as elements and class attributes appear, so canvas markup is styled
// without a build step. The configuration is read from `window.tailwind.config`, which may be
// set before this script runs or assigned later.
import postcss from 'postcss';
import processTailwindFeaturesModule from 'tailwindcss/lib/processTailwindFeatures';
import { createContext } from 'tailwindcss/lib/lib/setupContextUtils';
import resolveConfigModule from 'tailwindcss/resolveConfig';
import logModule from 'tailwindcss/lib/util/log';

// This file is an ES module of a "type": "module" package, so a default import of Tailwind's
// compiled CommonJS gives its exports object rather than its `default` export.
const defaultExport = (m) => (typeof m === 'function' ? m : m.default);
const processTailwindFeatures = defaultExport(processTailwindFeaturesModule);
const resolveConfig = defaultExport(resolveConfigModule);

// Markup whose classes are none of Tailwind's (an icon's own class names, say) is normal in a
// page; the compiler's "no utility classes detected" hint is meant for build set-ups.
const log = logModule.default ?? logModule;
const warn = log.warn.bind(log);
log.warn = (key, messages) => {
  if (key !== 'content-problems') warn(key, messages);
};

const DEFAULT_CSS = '@tailwind base;\n@tailwind components;\n@tailwind utilities;';
const CUSTOM_CSS_SELECTOR = 'style[type="text/tailwindcss"]';

const existing = typeof window.tailwind === 'object' && window.tailwind !== null ? window.tailwind : {};
let userConfig = existing.config ?? {};

const styleElement = document.createElement('style');
styleElement.setAttribute('data-tailwind-in-browser', '');

const seenClasses = new Set();
let pendingClasses = [];
let context = null;
let contextKey = null;
let scheduled = false;
let running = Promise.resolve();

function customCss() {
  const blocks = Array.from(document.querySelectorAll(CUSTOM_CSS_SELECTOR), (el) => el.textContent ?? '');
  return blocks.length > 0 ? blocks.join('\n') : DEFAULT_CSS;
}

function collectFrom(element) {
  const value = element.getAttribute && element.getAttribute('class');
  if (!value) return;
  for (const token of value.split(/\s+/)) {
    if (token && !seenClasses.has(token)) {
      seenClasses.add(token);
      pendingClasses.push(token);
    }
  }
}

function collectTree(node) {
  if (node.nodeType !== 1) return;
  collectFrom(node);
  for (const el of node.querySelectorAll('[class]')) collectFrom(el);
}

function resolvedConfig() {
  const config = { ...userConfig };
  // The content is handed over directly below; an empty list would only produce a warning.
  config.content = [{ raw: '', extension: 'html' }];
  return resolveConfig(config);
}

async function generate() {
  const css = customCss();
  // Nothing to generate yet (the script runs in the head, before the body exists).
  if (seenClasses.size === 0 && css === DEFAULT_CSS) return;
  const key = css;
  const root = postcss.parse(css);
  if (context === null || contextKey !== key) {
    // A new stylesheet text or configuration: start over with every class seen so far.
    context = createContext(resolvedConfig(), [], root);
    contextKey = key;
    pendingClasses = [...seenClasses];
  }
  const content = pendingClasses.join(' ');
  pendingClasses = [];
  const ctx = context;
  ctx.changedContent = content ? [{ content, extension: 'html' }] : [];
  const result = await postcss([
    processTailwindFeatures(() => () => ctx),
  ]).process(root, { from: undefined });
  styleElement.textContent = result.css;
  if (!styleElement.isConnected) (document.head ?? document.documentElement).appendChild(styleElement);
}

function schedule() {
  if (scheduled) return;
  scheduled = true;
  // A microtask: the CSS is in place before the browser paints the new elements.
  queueMicrotask(() => {
    scheduled = false;
    running = running
      .then(generate)
      .catch((error) => console.error('tailwindcss:', error));
  });
}

function restart() {
  context = null;
  schedule();
}

const observer = new MutationObserver((records) => {
  let customChanged = false;
  for (const record of records) {
    if (record.type === 'attributes') {
      collectFrom(record.target);
    } else {
      for (const node of record.addedNodes) {
        if (node.nodeType !== 1) {
          if (node.parentElement && node.parentElement.matches(CUSTOM_CSS_SELECTOR)) customChanged = true;
          continue;
        }
        if (node.matches(CUSTOM_CSS_SELECTOR) || node.closest(CUSTOM_CSS_SELECTOR)) customChanged = true;
        collectTree(node);
      }
    }
  }
  // A changed custom stylesheet text is noticed by generate() itself.
  if (customChanged || pendingClasses.length > 0) schedule();
});

observer.observe(document.documentElement, {
  subtree: true,
  childList: true,
  characterData: false,
  attributes: true,
  attributeFilter: ['class'],
});

const api = existing;
Object.defineProperty(api, 'config', {
  configurable: true,
  enumerable: true,
  get: () => userConfig,
  set: (value) => {
    userConfig = value ?? {};
    restart();
  },
});
window.tailwind = api;

collectTree(document.documentElement);
schedule();
if (document.readyState === 'loading') {
  document.addEventListener('DOMContentLoaded', () => {
    collectTree(document.documentElement);
    schedule();
  }, { once: true });
}
