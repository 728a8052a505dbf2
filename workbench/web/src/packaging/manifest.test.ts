import { describe, expect, it } from 'vitest';
import { appBaseName, manifestFromCanvas, manifestText, packageAppName, packageSlug } from './manifest';

const canvas = { name: 'Chart.jsx', code: 'export default () => null;' };

describe('manifestFromCanvas', () => {
  it.each([
    [
      'settings written as stored, untrimmed',
      { appName: '  My App  ', windowTitle: 'Win', bundleId: 'com.x.y', iconPath: '/home/ann/Pictures/logo.png' },
      { appName: '  My App  ', windowTitle: 'Win', bundleId: 'com.x.y', iconPath: 'logo.png' },
    ],
    ['no settings: canvas name, empty bundle id', null, { appName: 'Chart.jsx', windowTitle: 'Chart.jsx', bundleId: '', iconPath: null }],
    ['title falls back to the app name', { appName: 'A', windowTitle: null }, { appName: 'A', windowTitle: 'A', bundleId: '', iconPath: null }],
    ['an empty text is not a fallback case', { appName: '', windowTitle: '' }, { appName: '', windowTitle: '', bundleId: '', iconPath: null }],
    ['Windows icon path: file name only', { iconPath: 'C:\\Users\\ann\\icon.ICO' }, { appName: 'Chart.jsx', windowTitle: 'Chart.jsx', bundleId: '', iconPath: 'icon.ICO' }],
  ])('%s', (_why, packaging, expected) => {
    expect(manifestFromCanvas({ ...canvas, packaging: packaging as never })).toEqual({
      ...expected,
      canvasName: 'Chart.jsx',
      canvasCode: canvas.code,
    });
  });

  it('writes the keys in order, two-space indented, without a final line end or runtime-only keys', () => {
    const text = manifestText(manifestFromCanvas({ ...canvas, packaging: { appName: 'A "q"', windowTitle: 'W', bundleId: 'a.b', iconPath: null } }));
    expect(text).toBe(
      '{\n  "appName": "A \\"q\\"",\n  "windowTitle": "W",\n  "bundleId": "a.b",\n  "iconPath": null,\n' +
        '  "canvasName": "Chart.jsx",\n  "canvasCode": "export default () => null;"\n}',
    );
    expect(text).not.toMatch(/smoke|attribution/);
  });
});

describe('names', () => {
  it.each([
    // N, base name, slug
    ['Budget Tracker', 'BudgetTracker', 'budgettracker'],
    ['My: App?', 'MyApp', 'myapp'],
    ['v1.2.', 'v1.2', 'v12'],
    ['....', 'App', 'app'],
    ['a-b.-.', 'a-b', 'ab'],
    ['"Quoted" <x> |y| *z* /\\', 'Quotedxyz', 'quotedxyz'],
    ['Leak $%HOME%', 'Leak%HOME%', 'leakhome'],
    ['Tab\tLine\nBreak', 'TabLineBreak', 'tablinebreak'],
    ['Übersicht Café', 'ÜbersichtCafé', 'bersichtcaf'],
    ['\u00a0wide\u3000space\u00a0', 'widespace', 'widespace'],
    ['$$$', 'App', 'app'],
  ])('%j', (name, base, slug) => {
    expect(appBaseName(name)).toBe(base);
    expect(packageSlug(name)).toBe(slug);
  });

  it('takes the app name, else the canvas name, else "App"', () => {
    const n = (appName: string, name: string) => packageAppName(manifestFromCanvas({ name, code: '', packaging: { appName } }));
    expect([n('Mine', 'c.jsx'), n('', 'c.jsx'), n('', '')]).toEqual(['Mine', 'c.jsx', 'App']);
  });
});
