// Adds the import lines that AI-written components often leave out (chart components, icons,
// React and its hooks) so the frame's module resolution finds them. Text-only: nothing is parsed,
// so names inside strings and comments count too.

export const AUTO_IMPORT_NAMES: Readonly<Record<'recharts' | 'lucide-react', readonly string[]>> = {
  recharts: [
    'LineChart', 'BarChart', 'PieChart', 'AreaChart', 'ComposedChart', 'ScatterChart', 'RadarChart',
    'RadialBarChart', 'Treemap', 'Sankey', 'XAxis', 'YAxis', 'ZAxis', 'CartesianGrid', 'CartesianAxis',
    'Tooltip', 'Legend', 'ResponsiveContainer', 'ReferenceArea', 'ReferenceLine', 'ReferenceDot', 'Brush',
    'Bar', 'Line', 'Area', 'Pie', 'Scatter', 'Radar', 'RadialBar', 'Cell',
  ],
  'lucide-react': [
    'ArrowRight', 'ArrowLeft', 'ArrowUp', 'ArrowDown', 'Check', 'X', 'Menu', 'Search', 'User', 'Settings',
    'Home', 'Bell', 'Calendar', 'Mail', 'MessageSquare', 'Star', 'Heart', 'Trash', 'Edit', 'Plus', 'Minus',
    'Info', 'AlertCircle', 'AlertTriangle', 'CheckCircle', 'XCircle', 'Play', 'Pause', 'ChevronRight',
    'ChevronLeft', 'ChevronUp', 'ChevronDown', 'MoreHorizontal', 'MoreVertical', 'Download', 'Upload',
    'Share', 'Link', 'ExternalLink', 'Eye', 'EyeOff', 'Lock', 'Unlock', 'Key', 'Shield', 'ShieldAlert',
    'ShieldCheck', 'Activity', 'TrendingUp', 'TrendingDown',
  ],
};

export const REACT_HOOK_NAMES: readonly string[] = [
  'useState', 'useEffect', 'useMemo', 'useCallback', 'useRef', 'useContext', 'useReducer',
  'useLayoutEffect', 'useImperativeHandle', 'useDebugValue', 'useDeferredValue', 'useTransition', 'useId',
];

const IDENT = '[A-Za-z_$][\\w$]*';

function isImported(code: string, module: string): boolean {
  const escaped = module.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  return new RegExp(`from\\s+['"]${escaped}['"]`).test(code);
}

function isUsedAsTag(code: string, name: string): boolean {
  return new RegExp(`<${name}[\\s>]`).test(code);
}

// A hook call, also with type arguments: `useState(`, `useState<number>(`,
// `useRef<Map<string, () => void> | null>(`.
function isHookCalled(code: string, name: string): boolean {
  for (let at = code.indexOf(name); at !== -1; at = code.indexOf(name, at + 1)) {
    let i = at + name.length;
    if (code[i] === '<') i = skipTypeArguments(code, i);
    if (i !== -1 && code[i] === '(') return true;
  }
  return false;
}

// From the `<` at `start`, the index just after its matching `>`; -1 when it is not a
// plausible type-argument list (unbalanced, or runs into a statement end).
function skipTypeArguments(code: string, start: number): number {
  let depth = 0;
  const limit = Math.min(code.length, start + 400);
  for (let i = start; i < limit; i++) {
    const c = code[i];
    if (c === '<') depth++;
    else if (c === '>' && code[i - 1] !== '=') {
      depth--;
      if (depth === 0) return i + 1;
    } else if (c === ';' || c === '\n') return -1;
  }
  return -1;
}

// Names the code declares itself (declarations, destructurings, imports from any module).
// Importing such a name again would fail with a duplicate declaration.
export function boundNames(code: string): Set<string> {
  const names = new Set<string>();
  const add = (text: string) => {
    for (const m of text.matchAll(new RegExp(IDENT, 'g'))) names.add(m[0]);
  };

  for (const m of code.matchAll(new RegExp(`(?:^|[^\\w$.])(?:function\\s*\\*?|class|const|let|var)\\s+(${IDENT})`, 'g'))) {
    names.add(m[1]);
  }

  const destructuring = /(?:^|[^\w$.])(?:const|let|var)\s*(\{[^;]*?\}|\[[^;]*?\])\s*=(?!=)/g;
  for (const m of code.matchAll(destructuring)) {
    // Keys that are renamed (`useEffect: effect`) are not bound; their targets are.
    for (const id of m[1].matchAll(new RegExp(`(${IDENT})\\s*(?=[,}\\]=]|$)`, 'g'))) names.add(id[1]);
  }

  const importClause = /(?:^|[\n;])[ \t]*import\s+([^'";]*?)\s*from\s*['"]/g;
  for (const m of code.matchAll(importClause)) {
    const clause = m[1]
      .replace(/^type\s+/, '')
      .replace(/\*\s*as\s+/g, '')
      .replace(new RegExp(`${IDENT}\\s+as\\s+(${IDENT})`, 'g'), '$1')
      .replace(/\btype\s+(?=[\w$])/g, '');
    add(clause);
  }
  return names;
}

export function ensureImports(code: string): string {
  const bound = boundNames(code);
  const added: string[] = [];

  for (const module of ['recharts', 'lucide-react'] as const) {
    if (isImported(code, module)) continue;
    const used = AUTO_IMPORT_NAMES[module].filter((name) => !bound.has(name) && isUsedAsTag(code, name));
    if (used.length > 0) added.push(`import { ${used.join(', ')} } from '${module}';`);
  }

  if (!isImported(code, 'react')) {
    const hooks = REACT_HOOK_NAMES.filter((name) => !bound.has(name) && isHookCalled(code, name));
    const needsReact = !bound.has('React');
    if (hooks.length > 0) {
      added.push(`import ${needsReact ? 'React, ' : ''}{ ${hooks.join(', ')} } from 'react';`);
    } else if (needsReact && (code.includes('React.') || code.includes('export default') || code.includes('<'))) {
      added.push("import React from 'react';");
    }
  }

  if (added.length === 0) return code;
  return insertAfterLastImport(code, added);
}

function insertAfterLastImport(code: string, lines: string[]): string {
  const lastImport = /^import.*from.*$/gm;
  let end = -1;
  for (const m of code.matchAll(lastImport)) end = m.index! + m[0].length;
  if (end === -1) return `${lines.join('\n')}\n\n${code}`;
  // Keep the matched line's own ending (`\r\n` stays together after the inserted lines).
  if (code[end - 1] === '\r') end--;
  return `${code.slice(0, end)}\n${lines.join('\n')}${code.slice(end)}`;
}
