import { describe, expect, it } from 'vitest';
import { defaultPackaging } from '../packaging/packagingSettings';
import { SHARE_MESSAGES, parseShareFile, serializeShareFile, shareFileName } from './shareFile';

const packaging = { appName: 'Budget', windowTitle: 'Budget', bundleId: 'com.example.budget', iconPath: '/home/me/icon.png' };

describe('serializeShareFile', () => {
  it('writes the keys in order, two-space indented, without a final line feed and without the icon path', () => {
    const text = serializeShareFile(
      { name: 'Budget.jsx', code: 'export default () => <p>ü</p>;', packaging },
      { category: { name: 'Finance', tint: 'sage' }, now: '2026-01-02T03:04:05.000Z' },
    );
    expect(text).toBe(
      [
        '{',
        '  "schema": "quillo-desk/canvas@1",',
        '  "name": "Budget.jsx",',
        '  "code": "export default () => <p>ü</p>;",',
        '  "packaging": {',
        '    "appName": "Budget",',
        '    "windowTitle": "Budget",',
        '    "bundleId": "com.example.budget",',
        '    "iconPath": null',
        '  },',
        '  "category": {',
        '    "name": "Finance",',
        '    "tint": "sage"',
        '  },',
        '  "sharedAt": "2026-01-02T03:04:05.000Z",',
        '  "watermark": null',
        '}',
      ].join('\n'),
    );
  });

  it('gives a canvas without category null, without packaging the default of its name, without code ""', () => {
    const file = JSON.parse(serializeShareFile({ name: 'Sales.tsx' } as never, { now: 'T' }));
    expect(file).toEqual({
      schema: 'quillo-desk/canvas@1',
      name: 'Sales.tsx',
      code: '',
      packaging: defaultPackaging('Sales.tsx'),
      category: null,
      sharedAt: 'T',
      watermark: null,
    });
    expect(Object.keys(file)).toEqual(['schema', 'name', 'code', 'packaging', 'category', 'sharedAt', 'watermark']);
  });

  it.each([[null], [undefined], [{ name: '', code: 'x' }], [{ code: 'x' }]])('refuses %j', (canvas) => {
    expect(() => serializeShareFile(canvas as never)).toThrow(SHARE_MESSAGES.noCanvas);
  });

  it('stamps the current time in UTC when no time is given', () => {
    const { sharedAt } = JSON.parse(serializeShareFile({ name: 'a.jsx', code: '' }));
    expect(sharedAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  });
});

describe('parseShareFile', () => {
  const valid = (extra: Record<string, unknown>) => JSON.stringify({ schema: 'quillo-desk/canvas@1', name: 'B.jsx', code: 'c', ...extra });

  it.each([
    ['text that is not JSON', 'not json', SHARE_MESSAGES.notShareFile],
    ['a JSON array', '[1,2]', SHARE_MESSAGES.notShareFile],
    ['JSON null', 'null', SHARE_MESSAGES.notShareFile],
    ['another schema', JSON.stringify({ schema: 'other@1', name: 'a', code: 'b' }), SHARE_MESSAGES.notShareFile],
    ['a numeric code', valid({ code: 5 }), SHARE_MESSAGES.missingNameOrCode],
    ['a missing name', JSON.stringify({ schema: 'quillo-desk/canvas@1', code: 'b' }), SHARE_MESSAGES.missingNameOrCode],
  ])('rejects %s', (_label, text, message) => {
    expect(() => parseShareFile(text)).toThrow(message);
  });

  it.each([
    ['missing packaging', valid({}), defaultPackaging('B.jsx'), null],
    ['packaging that is not an object', valid({ packaging: 'x' }), defaultPackaging('B.jsx'), null],
    [
      'fields of the wrong type',
      valid({ packaging: { appName: 7, windowTitle: 'W', bundleId: 'com.a.b', iconPath: 3 } }),
      { appName: 'B', windowTitle: 'W', bundleId: 'com.a.b', iconPath: null },
      null,
    ],
    ['a category without name', valid({ category: { tint: 'sky' } }), defaultPackaging('B.jsx'), null],
    ['a category without tint', valid({ category: { name: 'Fun' } }), defaultPackaging('B.jsx'), { name: 'Fun', tint: null }],
    ['a full category', valid({ category: { name: 'Fun', tint: 'sky', id: 'x' } }), defaultPackaging('B.jsx'), { name: 'Fun', tint: 'sky' }],
  ])('reads %s', (_label, text, expectedPackaging, category) => {
    expect(parseShareFile(text)).toEqual({ name: 'B.jsx', code: 'c', packaging: expectedPackaging, category });
  });

  it('reads a project file as a share file of the same canvas', () => {
    const project = valid({
      id: '17',
      packaging,
      category: { name: 'Finance', tint: 'sage' },
      categoryId: 'cat-finance',
      source: 'paste',
      createdAt: '2026-01-01T00:00:00.000Z',
      updatedAt: '2026-01-01T00:00:00.000Z',
      sharedAt: '2026-01-01T00:00:00.000Z',
    });
    expect(parseShareFile(project)).toEqual({ name: 'B.jsx', code: 'c', packaging, category: { name: 'Finance', tint: 'sage' } });
  });

  it('round-trips what the writer wrote', () => {
    const text = serializeShareFile({ name: 'Q3: plan.tsx', code: '<div>€</div>', packaging }, { category: { name: 'Fun', tint: 'blush' } });
    expect(parseShareFile(text)).toEqual({
      name: 'Q3: plan.tsx',
      code: '<div>€</div>',
      packaging: { ...packaging, iconPath: null },
      category: { name: 'Fun', tint: 'blush' },
    });
  });
});

describe('shareFileName', () => {
  it.each([
    ['Budget.jsx', 'Budget.zoqapp'],
    ['.jsx', 'canvas.zoqapp'],
    ['Q3: plan.tsx', 'Q3: plan.zoqapp'],
    ['archive.tar.gz', 'archive.tar.zoqapp'],
    ['Plain', 'Plain.zoqapp'],
    ['', 'canvas.zoqapp'],
    [null, 'canvas.zoqapp'],
  ])('%j gives %j', (name, expected) => {
    expect(shareFileName(name as string)).toBe(expected);
  });
});
