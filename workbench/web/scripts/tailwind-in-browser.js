// Entry of the in-browser Tailwind CSS build (bundled by build-vendor.mjs into
// canvas-runtime/tailwindcss.js). It generates utility CSS for the classes found in the document
// and keeps generating as elements and class attributes appear, so canvas markup is styled
// without a build step. The configuration is read from `window.tailwind.config`, which may be
// set before this script runs or assigned later.
import postcss from 'postcss';
import processTailwindFeaturesModule from 'tailwindcss/lib/processTailwindFeatures';
import collapseDuplicateDeclarationsModule from 'tailwindcss/lib/lib/collapseDuplicateDeclarations';
import evaluateTailwindFunctionsModule from 'tailwindcss/lib/lib/evaluateTailwindFunctions';
import expandApplyAtRulesModule from 'tailwindcss/lib/lib/expandApplyAtRules';
import expandTailwindAtRulesModule from 'tailwindcss/lib/lib/expandTailwindAtRules';
import featureFlagsModule from 'tailwindcss/lib/featureFlags';
import partitionApplyAtRulesModule from 'tailwindcss/lib/lib/partitionApplyAtRules';
import resolveDefaultsAtRulesModule from 'tailwindcss/lib/lib/resolveDefaultsAtRules';
import substituteScreenAtRulesModule from 'tailwindcss/lib/lib/substituteScreenAtRules';
import { createContext } from 'tailwindcss/lib/lib/setupContextUtils';
import resolveConfigModule from 'tailwindcss/resolveConfig';
import logModule from 'tailwindcss/lib/util/log';

// This file is an ES module of a "type": "module" package, so a default import of Tailwind's
// compiled CommonJS gives its exports object rather than its `default` export.
const defaultExport = (m) => (typeof m === 'function' ? m : m.default);
const processTailwindFeatures = defaultExport(processTailwindFeaturesModule);
const collapseDuplicateDeclarations = defaultExport(collapseDuplicateDeclarationsModule);
const evaluateTailwindFunctions = defaultExport(evaluateTailwindFunctionsModule);
const expandApplyAtRules = defaultExport(expandApplyAtRulesModule);
const expandTailwindAtRules = defaultExport(expandTailwindAtRulesModule);
const partitionApplyAtRules = defaultExport(partitionApplyAtRulesModule);
const resolveDefaultsAtRules = defaultExport(resolveDefaultsAtRulesModule);
const substituteScreenAtRules = defaultExport(substituteScreenAtRulesModule);
const resolveConfig = defaultExport(resolveConfigModule);
const { flagEnabled } = featureFlagsModule;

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

/** The stylesheet to generate: the page's own blocks after the default directives, unless they give their own. */
function customCss() {
  const blocks = Array.from(document.querySelectorAll(CUSTOM_CSS_SELECTOR), (el) => el.textContent ?? '');
  if (blocks.length === 0) return DEFAULT_CSS;
  const own = blocks.join('\n');
  return /@tailwind\s/.test(own) ? own : `${DEFAULT_CSS}\n${own}`;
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

/**
 * The default stylesheet's rules are kept in the page's sheet one by one, in the order a
 * stylesheet of all the classes generated at once has: a pass inserts the rules of the classes
 * it generated and leaves the others alone. Written whole, the sheet cost every pass as much as
 * all the page's classes together (some 20 ms for a new canvas in a page that has shown one),
 * and the browser parsed and applied every rule again.
 */
const RULE_TAG = 'quilloRule';
/**
 * The rules in the sheet, in its order: the generated rule each came from and its place in
 * Tailwind's order (both null for the variable defaults Tailwind makes of several), and its text.
 */
let placed = [];
/** Generated rules by their tag, which the copies Tailwind makes of them keep. */
const tagged = new Map();
/** The class name each generated rule came from, and its place among that class's rules. */
const classOf = new Map();
/** A rule of an arbitrary property was generated: the order of those depends on all of them. */
let arbitraryProperties = false;
/** Copies of the variable defaults of the context's first pass (see `withVariableDefaults`). */
let variableDefaults = [];

/** The rule cache of one pass: tags each rule Tailwind generates, so its copy in the output can be told. */
class PassRules extends Set {
  add(entry) {
    const [sort, rule] = entry;
    const tag = tagged.size;
    tagged.set(tag, { sort, rule });
    if (rule.type === 'root') rule.each((node) => void (node.raws[RULE_TAG] = tag));
    else rule.raws[RULE_TAG] = tag;
    if (sort.arbitrary === 1n) arbitraryProperties = true;
    return super.add(entry);
  }
}

function forgetPlaced() {
  placed = [];
  tagged.clear();
  classOf.clear();
  arbitraryProperties = false;
  variableDefaults = [];
  styleElement.textContent = '';
}

/**
 * Tailwind generates its variable defaults (`@defaults` blocks) in a context's first pass only.
 * Set on every element, they double the browser's style work for a page; with
 * `optimizeUniversalDefaults` they go on the selectors of the rules that use them, worked out
 * from those blocks, so each later pass is given copies of the first pass's for its own rules.
 */
function withVariableDefaults(ctx, root) {
  if (!flagEnabled(ctx.tailwindConfig, 'optimizeUniversalDefaults')) return;
  const blocks = [];
  root.walkAtRules('defaults', (rule) => {
    if (rule.nodes && rule.nodes.length > 0) blocks.push(rule);
  });
  if (blocks.length > 0) variableDefaults = blocks.map((block) => block.clone());
  else root.prepend(variableDefaults.map((block) => block.clone()));
}

/** What the whole stylesheet would do to `root`, except merging neighbouring rules (rules only of this pass are neighbours there). */
async function expandDefaultSheet(ctx, root) {
  partitionApplyAtRules()(root);
  await expandTailwindAtRules(ctx)(root);
  withVariableDefaults(ctx, root);
  partitionApplyAtRules()(root);
  expandApplyAtRules(ctx)(root);
  evaluateTailwindFunctions(ctx)(root);
  substituteScreenAtRules(ctx)(root);
  resolveDefaultsAtRules(ctx)(root);
  collapseDuplicateDeclarations(ctx)(root);
}

/**
 * The order of a stylesheet of every rule generated so far, as a comparison of two placed
 * rules. Rules that Tailwind's order puts level keep the order of their class names, as they
 * do when every class is generated in one pass. Two rules are compared on their own unless
 * arbitrary variants or properties are about, whose places Tailwind works out from all of them.
 */
function sheetOrder(ctx) {
  for (const [name, entries] of ctx.candidateRuleCache) {
    let i = 0;
    for (const [, rule] of entries) {
      if (!classOf.has(rule)) classOf.set(rule, [String(name), i]);
      i++;
    }
  }
  const byClass = (a, b) => {
    const [x, i] = classOf.get(a) ?? ['', 0];
    const [y, j] = classOf.get(b) ?? ['', 0];
    return x < y ? -1 : x > y ? 1 : i - j;
  };
  const arbitraryVariants = [...ctx.offsets.variantOffsets.keys()].some((name) => name.startsWith('['));
  if (!arbitraryVariants && !arbitraryProperties) {
    return (a, b) => {
      if (a.sort === null || b.sort === null) return (a.sort === null ? 0 : 1) - (b.sort === null ? 0 : 1);
      return Math.sign(Number(ctx.offsets.compare(a.sort, b.sort))) || byClass(a.rule, b.rule);
    };
  }
  // The sort is stable: rules level in Tailwind's order stay in their classes' order.
  const ranked = ctx.offsets.sort([...ctx.ruleCache].sort(([, a], [, b]) => byClass(a, b)));
  const rank = new Map(ranked.map(([, rule], i) => [rule, i]));
  const rankOf = ({ rule }) => (rule === null ? -1 : (rank.get(rule) ?? -1));
  // Names order the arbitrary ones, so a new one never moves two earlier rules against each other.
  return (a, b) => rankOf(a) - rankOf(b);
}

async function insertNewRules(ctx, root) {
  const all = ctx.ruleCache;
  ctx.ruleCache = new PassRules();
  // The stylesheet this pass builds holds its own rules alone.
  ctx.stylesheetCache = null;
  try {
    await expandDefaultSheet(ctx, root);
  } finally {
    for (const entry of ctx.ruleCache) all.add(entry);
    ctx.ruleCache = all;
    ctx.stylesheetCache = null;
  }
  const compare = sheetOrder(ctx);
  let from = { sort: null, rule: null };
  for (const node of root.nodes) {
    if (node.type === 'comment') continue;
    // A node Tailwind made of generated ones (the variable defaults) goes with the rule before it.
    if (node.raws[RULE_TAG] !== undefined) from = tagged.get(node.raws[RULE_TAG]);
    const rule = { ...from, text: node.toString() };
    let low = 0;
    let high = placed.length;
    while (low < high) {
      const middle = (low + high) >>> 1;
      if (compare(rule, placed[middle]) < 0) high = middle;
      else low = middle + 1;
    }
    try {
      styleElement.sheet.insertRule(rule.text, low);
    } catch {
      continue; // a rule for another browser (a selector this one does not know)
    }
    placed.splice(low, 0, rule);
  }
}

async function generate() {
  const css = customCss();
  // Nothing to generate yet (the script runs in the head, before the body exists).
  if (seenClasses.size === 0 && css === DEFAULT_CSS) return;
  const root = postcss.parse(css);
  if (context === null || contextKey !== css) {
    // A new stylesheet text or configuration: start over with every class seen so far.
    context = createContext(resolvedConfig(), [], root);
    contextKey = css;
    pendingClasses = [...seenClasses];
    forgetPlaced();
  }
  const content = pendingClasses.join(' ');
  pendingClasses = [];
  const ctx = context;
  ctx.changedContent = content ? [{ content, extension: 'html' }] : [];
  if (!styleElement.isConnected) (document.head ?? document.documentElement).appendChild(styleElement);
  if (css === DEFAULT_CSS) {
    await insertNewRules(ctx, root);
    return;
  }
  // A stylesheet of the page's own (`@apply`, layers of its own) is generated whole.
  const result = await postcss([processTailwindFeatures(() => () => ctx)]).process(root, { from: undefined });
  styleElement.textContent = result.css;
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
