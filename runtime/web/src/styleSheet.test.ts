// @vitest-environment node
// The generated style sheet: the class table's classes as plain utilities, nothing else.
import { describe, expect, it } from 'vitest';
import { buildRuntimeStyleSheet, ruleTable } from '../scripts/tailwind-safelist.mjs';
import { runtimeClassList } from '../scripts/tailwind-classes.mjs';

const selector = (cls: string) => '.' + cls.replace(/[^A-Za-z0-9_-]/g, (c) => '\\' + c);
const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&');
const hasRule = (css: string, cls: string) => new RegExp(escapeRegExp(selector(cls)) + '[\\s,{:>]').test(css);

describe('runtime style sheet', () => {
  it('holds about 23,200 classes, the base reset and the four animations, and no variants', async () => {
    const classes = runtimeClassList();
    expect(classes.length).toBeGreaterThan(23_000);
    expect(classes.length).toBeLessThan(23_400);
    const css = await buildRuntimeStyleSheet();
    for (const cls of ['bg-red-500/50', 'text-slate-700', 'rounded-2xl', '-mx-px', 'w-1/2', 'size-96', 'max-w-prose', 'place-content-baseline', 'ring-inset', 'animate-bounce']) {
      expect(hasRule(css, cls), cls).toBe(true);
    }
    for (const missing of ['hover:', 'md:', 'dark:', 'focus:', 'group-', 'bg-gradient-to-r', 'translate-x-2', '.container', 'w-\\[', 'bg-primary', 'text-muted-foreground', 'line-clamp', 'columns-', 'ring-offset-2']) {
      expect(css.includes(missing), missing).toBe(false);
    }
    for (const name of ['spin', 'ping', 'pulse', 'bounce']) expect(css).toContain(`@keyframes ${name}`);
    expect(css).toContain('box-sizing: border-box'); // the base reset
  }, 180_000);

  it('is given to the page as a table: the base, then each class of the table once with its own rule, in the sheet order', async () => {
    const css = await buildRuntimeStyleSheet();
    const { base, rules } = ruleTable(css);
    for (const part of ['box-sizing:border-box', '--tw-ring-offset-width:0', '@keyframes spin']) expect(base).toContain(part);
    const lines = rules.split('\n').map((line) => line.split('\t'));
    expect(lines.map(([name]) => name).sort()).toEqual([...runtimeClassList()].sort());
    for (const [name, rule] of lines) {
      // One selector per rule, its class's: a rule shared by two classes would apply to both at once.
      expect(rule!.startsWith(selector(name!)), name).toBe(true);
      expect(rule!.slice(0, rule!.indexOf('{')).includes(','), name).toBe(false);
    }
    const place = (name: string) => lines.findIndex(([n]) => n === name);
    // Later in the sheet wins: px-2 over p-4, as in the sheet Tailwind writes.
    expect(place('p-4')).toBeLessThan(place('px-2'));
    expect(css.indexOf('.p-4 {')).toBeLessThan(css.indexOf('.px-2 {'));
  }, 180_000);
});
