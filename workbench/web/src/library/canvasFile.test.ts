import { describe, expect, it, vi } from 'vitest';
import { defaultPackaging } from '../packaging/packagingSettings';
import fixture from './fixtures/canvas_file_v1.json';
import {
  NOT_A_PROJECT_FILE,
  SHARE_MESSAGES,
  comparableFileText,
  isCanvasFileName,
  parseProjectFile,
  parseShareFile,
  serializeProjectFile,
  serializeShareFile,
} from './canvasFile';
import { testRecord } from '../testing/canvasRecords';

const record = testRecord;

const packaging = { appName: 'Budget', windowTitle: 'Budget', bundleId: 'com.example.budget', iconPath: '/home/me/icon.png' };

describe('version 1 files as stored', () => {
  const { project, share } = fixture;

  it('reads a project file as the record it holds, with the category it carries', () => {
    const { schema: _schema, category, sharedAt: _sharedAt, ...fields } = project;
    expect(parseProjectFile(JSON.stringify(project))).toEqual({ ...fields, category });
  });

  it('reads a share file as the canvas it holds', () => {
    expect(parseShareFile(JSON.stringify(share))).toEqual({ name: share.name, code: share.code, packaging: share.packaging, category: share.category });
  });

  it('reads either variant as the other', () => {
    expect(parseShareFile(JSON.stringify(project))).toEqual({ name: project.name, code: project.code, packaging: project.packaging, category: project.category });
    const asRecord = parseProjectFile(JSON.stringify(share));
    expect(asRecord).toMatchObject({ name: share.name, code: share.code, packaging: share.packaging, category: share.category, source: 'import', categoryId: null });
  });

  it('writes each variant back byte for byte', () => {
    const read = parseProjectFile(JSON.stringify(project));
    expect(serializeProjectFile(read, read.category, project.sharedAt)).toBe(JSON.stringify(project, null, 2));
    const shared = parseShareFile(JSON.stringify(share));
    expect(serializeShareFile(shared, { category: { name: 'Marketing', tint: 'rose' }, now: share.sharedAt })).toBe(JSON.stringify(share, null, 2));
  });

  it('compares files without their sharedAt', () => {
    const later = { ...project, sharedAt: '2030-01-01T00:00:00.000Z' };
    expect(comparableFileText(JSON.stringify(later))).toBe(comparableFileText(JSON.stringify(project, null, 2)));
    expect(comparableFileText(JSON.stringify({ ...project, code: 'other' }))).not.toBe(comparableFileText(JSON.stringify(project)));
    expect(comparableFileText('[1]')).toBeNull();
    expect(comparableFileText('{')).toBeNull();
  });

  it.each([
    ['a.zoqapp', true],
    ['A.ZOQAPP', true],
    ['old.QuilloDesk', true],
    ['a.zoqapp.tmp', false],
    ['a.json', false],
    [null, false],
  ])('%j is a canvas file name: %j', (name, expected) => {
    expect(isCanvasFileName(name)).toBe(expected);
  });
});

describe('the project variant', () => {
  it('writes the keys in order, two-space indented, no final line feed', () => {
    const r = record('1700000000000', 'Budget.jsx', { categoryId: 'cat-finance', packaging: { ...defaultPackaging('Budget.jsx'), iconPath: '/i.png' } });
    expect(serializeProjectFile(r, { name: 'Finance', tint: 'sage' }, '2026-02-02T00:00:00.000Z')).toBe(`{
  "schema": "quillo-desk/canvas@1",
  "id": "1700000000000",
  "name": "Budget.jsx",
  "code": "code of Budget.jsx",
  "packaging": {
    "appName": "Budget",
    "windowTitle": "Budget",
    "bundleId": "com.brevaneworks.budget",
    "iconPath": "/i.png"
  },
  "category": {
    "name": "Finance",
    "tint": "sage"
  },
  "categoryId": "cat-finance",
  "source": "paste",
  "createdAt": "2026-01-01T00:00:03.000Z",
  "updatedAt": "2026-01-02T00:00:00.000Z",
  "sharedAt": "2026-02-02T00:00:00.000Z"
}`);
  });

  it('reads back what it writes', () => {
    const r = record('42', 'x.jsx', { categoryId: 'cat-fun' });
    expect(parseProjectFile(serializeProjectFile(r, { name: 'Fun', tint: 'blush' }))).toEqual({ ...r, category: { name: 'Fun', tint: 'blush' } });
  });

  it.each([
    ['not JSON', 'nope', SyntaxError],
    ['an array', '[]', NOT_A_PROJECT_FILE],
    ['another schema', '{"schema":"x","name":"a","code":"b"}', NOT_A_PROJECT_FILE],
    ['a numeric code', '{"schema":"quillo-desk/canvas@1","name":"a","code":1}', NOT_A_PROJECT_FILE],
  ])('refuses %s', (_label, text, error) => {
    expect(() => parseProjectFile(text)).toThrow(error as never);
  });

  it('checks every field so an odd value takes its default', () => {
    vi.useFakeTimers({ now: new Date('2026-03-03T00:00:00.000Z') });
    try {
      const parsed = parseProjectFile(
        JSON.stringify({
          schema: 'quillo-desk/canvas@1',
          id: 17,
          name: 'Odd.jsx',
          code: '',
          packaging: 'big',
          category: 'Finance',
          categoryId: 5,
          source: 'alien',
          createdAt: 1700000000000,
          updatedAt: {},
        }),
      );
      expect(parsed).toEqual({
        id: '17',
        name: 'Odd.jsx',
        code: '',
        createdAt: '2026-03-03T00:00:00.000Z',
        updatedAt: '2026-03-03T00:00:00.000Z',
        source: 'import',
        packaging: defaultPackaging('Odd.jsx'),
        categoryId: null,
        category: null,
      });
    } finally {
      vi.useRealTimers();
    }
  });

  it('gives a share file (no id) a fresh id, source "import" and the time of reading', () => {
    const parsed = parseProjectFile('{"schema":"quillo-desk/canvas@1","name":"S.jsx","code":"c","category":{"name":"Fun"}}');
    expect(parsed.id).toMatch(/^\d+-[0-9a-z]{0,6}$/);
    expect(parsed.source).toBe('import');
    expect(parsed.updatedAt).toBe(parsed.createdAt);
    expect(parsed.category).toEqual({ name: 'Fun', tint: null });
  });
});

describe('the share variant: writing', () => {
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

describe('the share variant: reading', () => {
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

