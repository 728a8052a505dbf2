import { describe, expect, it } from 'vitest';
import { cdnModuleUrl, describeDependencySource, extractRequiredModules, isProjectFileModule, isStyleSheetModule, stripClientDirectives } from './modules';

describe('extractRequiredModules', () => {
  it.each([
    ['single and double quotes, in first-use order', `var a = require("react"); var b = require('recharts');`, ['react', 'recharts']],
    ['white space around the name and the parenthesis', `require ( "a" ); require(\n  'b'\n)`, ['a', 'b']],
    ['duplicates count once, at their first place', `require("x"); require("y"); require('x');`, ['x', 'y']],
    ['strings and comments are scanned too', `// require("in-comment")\nvar s = "require('in-string')";`, ['in-comment', 'in-string']],
    ['scoped and path names kept exactly', `require("@/components/ui/button"); require("@scope/pkg/sub")`, ['@/components/ui/button', '@scope/pkg/sub']],
    ['a call on another identifier is not require', `_require("no"); requireX("no2"); obj.require("yes")`, ['yes']],
    ['a non-literal argument is skipped', `require(name); require("a" + b)`, []],
    ['nothing required', `const x = 1;`, []],
  ])('%s', (_why, code, expected) => {
    expect(extractRequiredModules(code)).toEqual(expected);
  });
});

describe('stripClientDirectives', () => {
  it.each([
    ['double quotes with semicolon', `"use client";\nexport default 1;`, 'export default 1;'],
    ['single quotes without semicolon', `'use client'\nexport default 1;`, 'export default 1;'],
    ['any letter case, use server', `"USE SERVER";export default 1;`, 'export default 1;'],
    ['byte-order mark and blank lines first', `\uFEFF\n\n  'use client';\nx`, 'x'],
    ['a run of directives', `"use client"; 'use server'\n"use client";\nx`, 'x'],
    ['mismatched quotes are not a directive', `"use client';\nx`, `"use client';\nx`],
    ['a directive later in the text stays', `const a = 1;\n"use client";`, `const a = 1;\n"use client";`],
    ['no directive: unchanged (leading space kept)', `  export default 1;`, `  export default 1;`],
    ['other directives stay', `"use strict";\nx`, `"use strict";\nx`],
  ])('%s', (_why, code, expected) => {
    expect(stripClientDirectives(code)).toBe(expected);
  });
});

describe('describeDependencySource', () => {
  const cdn = 'http://127.0.0.1:4173/esm';
  it.each([
    ['@/components/ui/button', 'shadcn-shim'],
    ['@/components/ui/nested/deep', 'shadcn-shim'],
    ['@/lib/utils', 'cn-shim'],
    ['react', 'runtime'],
    ['react-dom', 'runtime'],
    ['recharts', 'runtime'],
    ['lucide-react', 'runtime'],
    ['prop-types', 'runtime'],
    ['classnames', 'vendor'],
    ['date-fns', 'cdn:127.0.0.1'],
    ['react-dom/client', 'cdn:127.0.0.1'],
    ['@/components/other', 'cdn:127.0.0.1'],
  ])('%s -> %s', (name, expected) => {
    expect(describeDependencySource(name, cdn)).toBe(expected);
  });

  it('labels CDN modules with the host name only', () => {
    expect(describeDependencySource('x', 'https://esm.sh')).toBe('cdn:esm.sh');
    expect(describeDependencySource('x', 'https://cdn.example.org:8443/base/')).toBe('cdn:cdn.example.org');
  });
});

describe('cdnModuleUrl', () => {
  it('keeps react and react-dom out of the fetched bundle', () => {
    expect(cdnModuleUrl('date-fns', 'https://esm.sh/')).toBe('https://esm.sh/date-fns?external=react,react-dom');
  });
});

describe('modules that are never fetched', () => {
  it.each([
    // [specifier, style sheet (empty module), project file (the render fails at once)]
    ['./App.css', true, false],
    ['tailwindcss/tailwind.css', true, false],
    ['../styles/Main.CSS', true, false],
    ['./theme.css?inline', true, false],
    ['../components/LengthTab', false, true],
    ['./App', false, true],
    ['/src/utils/format', false, true],
    ['.', false, true],
    ['@/hooks/useTabs', false, true],
    ['@/components/ui/button', false, false],
    ['@/lib/utils', false, false],
    ['@scope/pkg', false, false],
    ['left-pad', false, false],
    ['css-in-js', false, false],
    ['react-dom/client', false, false],
  ])('%s: style sheet %s, project file %s', (name, styleSheet, projectFile) => {
    expect([isStyleSheetModule(name), isProjectFileModule(name)]).toEqual([styleSheet, projectFile]);
  });
});
