import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { defaultPackaging } from '../packaging/packagingSettings';
import {
  assignCanvasRecordCategory,
  createCanvasRecord,
  duplicateCanvasRecord,
  editSaveCanvasRecord,
  editSaveName,
  findEqualCanvas,
  newCanvasName,
  nextActiveAfterDelete,
  normalizeCanvasRecord,
  renameCanvasRecord,
  sizeBucket,
  stripExtension,
  updateCanvasPackaging,
  type CanvasRecord,
} from './canvasRecord';

const NOW_MS = Date.UTC(2026, 11, 15, 10, 30, 0, 123);
const NOW = '2026-12-15T10:30:00.123Z';
const FIELD_ORDER = ['id', 'name', 'code', 'createdAt', 'updatedAt', 'source', 'packaging', 'categoryId'];

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW_MS);
});
afterEach(() => vi.useRealTimers());

describe('createCanvasRecord', () => {
  it('fills every absent option with its default, in the stored field order', () => {
    const record = createCanvasRecord('Chart.tsx', 'code');
    expect(record).toEqual({
      id: String(NOW_MS),
      name: 'Chart.tsx',
      code: 'code',
      createdAt: NOW,
      updatedAt: NOW,
      source: 'unknown',
      packaging: defaultPackaging('Chart.tsx'),
      categoryId: null,
    });
    expect(Object.keys(record)).toEqual(FIELD_ORDER);
    expect(JSON.stringify(record).startsWith('{"id":"')).toBe(true);
  });

  it('takes the given options and the name and code unchanged', () => {
    const packaging = { appName: 'A', windowTitle: 'B', bundleId: 'c.d', iconPath: '/i.png' };
    const record = createCanvasRecord('  odd name ', '', {
      createdAt: '2020-01-01T00:00:00.000Z',
      source: 'file',
      packaging,
      categoryId: 'cat-fun',
    });
    expect(record).toMatchObject({ name: '  odd name ', code: '', createdAt: '2020-01-01T00:00:00.000Z', updatedAt: NOW, source: 'file', packaging, categoryId: 'cat-fun' });
  });

  it('treats null options as absent', () => {
    const record = createCanvasRecord('x.jsx', 'c', { createdAt: null, source: null, packaging: null, categoryId: null });
    expect(record).toMatchObject({ createdAt: NOW, source: 'unknown', packaging: defaultPackaging('x.jsx') });
  });
});

describe('normalizeCanvasRecord', () => {
  const good: CanvasRecord = {
    id: '1734260000000',
    name: 'Budget.tsx',
    code: 'x',
    createdAt: '2024-12-15T10:53:20.000Z',
    updatedAt: '2024-12-16T08:00:00.000Z',
    source: 'paste',
    packaging: { appName: 'Budget', windowTitle: 'Budget', bundleId: 'com.example.budget', iconPath: null },
    categoryId: 'cat-finance',
  };

  it.each<[string, unknown, Partial<CanvasRecord>]>([
    ['a good record reads back as stored', good, good],
    [
      'only id, name and code: defaults, createdAt equal to updatedAt',
      { id: '7', name: 'Only.jsx', code: 'c' },
      { id: '7', name: 'Only.jsx', code: 'c', createdAt: NOW, updatedAt: NOW, source: 'unknown', packaging: defaultPackaging('Only.jsx'), categoryId: null },
    ],
    ['updatedAt falls back to the stored createdAt', { ...good, updatedAt: undefined }, { updatedAt: good.createdAt }],
    ['a missing createdAt is now, the stored updatedAt stays', { ...good, createdAt: undefined }, { createdAt: NOW, updatedAt: good.updatedAt }],
    ['a missing id is made from the clock', { ...good, id: undefined }, { id: expect.stringMatching(new RegExp(`^${NOW_MS}-`)) as string, createdAt: good.createdAt }],
    ['null values take the defaults', { ...good, source: null, packaging: null, categoryId: null }, { source: 'unknown', packaging: defaultPackaging('Budget.tsx'), categoryId: null }],
    ['numeric id becomes a string', { ...good, id: 1734260000000 }, { id: '1734260000000' }],
    ['non-text name and code take the defaults', { ...good, name: 42, code: { a: 1 } }, { name: 'Untitled Canvas.jsx', code: '', packaging: good.packaging }],
    ['a missing name defaults packaging from the default name', { id: '1', packaging: 'bad' }, { name: 'Untitled Canvas.jsx', packaging: defaultPackaging('Untitled Canvas.jsx') }],
    ['non-text times are now', { ...good, createdAt: 5, updatedAt: false }, { createdAt: NOW, updatedAt: NOW }],
    ['an unknown source is "unknown"', { ...good, source: 'clipboard' }, { source: 'unknown' }],
    ['every known source is kept', { ...good, source: 'duplicate' }, { source: 'duplicate' }],
    ['a non-text category id is none', { ...good, categoryId: 3 }, { categoryId: null }],
    ['partial packaging is completed from the name', { ...good, packaging: { bundleId: 'a.b' } }, { packaging: { ...defaultPackaging('Budget.tsx'), bundleId: 'a.b' } }],
  ])('%s', (_why, stored, expected) => {
    const record = normalizeCanvasRecord(stored);
    expect(record).toMatchObject(expected);
    expect(Object.keys(record)).toEqual(FIELD_ORDER);
  });

  it('drops category and _file and any other field', () => {
    const record = normalizeCanvasRecord({ ...good, category: { name: 'F', tint: 'sage' }, _file: '/p/a.zoqapp', extra: true });
    expect(record).toEqual(good);
  });

  it.each([
    ['missing id', {}],
    ['null id', { id: null }],
    ['empty id', { id: '' }],
    ['object id', { id: { a: 1 } }],
  ])('gives a record with a %s a fresh id of the time and random characters', (_why, stored) => {
    const a = normalizeCanvasRecord(stored);
    const b = normalizeCanvasRecord(stored);
    expect(a.id).toMatch(new RegExp(`^${NOW_MS}-[0-9a-z]{1,6}$`));
    expect(a.id).not.toBe(b.id);
  });

  it.each([null, 42, 'text', ['a'], true])('refuses %j', (stored) => {
    expect(() => normalizeCanvasRecord(stored)).toThrow(TypeError);
  });
});

describe('names', () => {
  it.each([
    ['   ', 'NewComponent.jsx'],
    ['', 'NewComponent.jsx'],
    ['report', 'report.jsx'],
    ['  report  ', 'report.jsx'],
    ['Report.TSX', 'Report.TSX'],
    ['my.report final', 'my.report final.jsx'],
    ['page.html', 'page.html'],
    ['chart.', 'chart..jsx'],
    ['Übersicht.jsx', 'Übersicht.jsx'],
  ])('newCanvasName(%j) is %j', (input, expected) => {
    expect(newCanvasName(input)).toBe(expected);
  });

  it.each([
    ['chart.tsx', 'Sales', 'Sales.tsx'],
    ['chart.tsx', '', 'chart.tsx'],
    ['chart.tsx', '   ', 'chart.tsx'],
    ['Notes', 'Plan', 'Plan.jsx'],
    ['chart.tsx', 'Sales.html', 'Sales.html'],
    ['chart.tsx', '  Sales  ', 'Sales.tsx'],
    ['a.b c', 'New', 'New.jsx'],
  ])('editSaveName(%j, %j) is %j', (oldName, input, expected) => {
    expect(editSaveName(oldName, input)).toBe(expected);
  });

  it.each([
    ['chart.tsx', 'chart'],
    ['a/b.c/d', 'a/b.c/d'],
    ['a\\b.c\\d', 'a\\b.c\\d'],
    ['.jsx', '.jsx'],
    ['release.2.jsx', 'release.2'],
    ['My App', 'My App'],
    ['name.', 'name'],
    [undefined, ''],
  ])('stripExtension(%j) is %j', (name, expected) => {
    expect(stripExtension(name)).toBe(expected);
  });

  it.each([
    ['page.html', 'page Copy.jsx'],
    ['My App', 'My App Copy.jsx'],
    ['release.2.jsx', 'release.2 Copy.jsx'],
  ])('a duplicate of %j is named %j', (name, expected) => {
    expect(duplicateCanvasRecord(createCanvasRecord(name, 'c')).name).toBe(expected);
  });
});

describe('duplicateCanvasRecord', () => {
  it('is a new record with the same code, default packaging for the new name and no category', () => {
    const original = createCanvasRecord('page.html', '<p>', {
      createdAt: '2020-01-01T00:00:00.000Z',
      source: 'file',
      packaging: { appName: 'Mine', windowTitle: 'Mine', bundleId: 'com.mine.app', iconPath: '/i.png' },
      categoryId: 'cat-fun',
    });
    vi.setSystemTime(NOW_MS + 5);
    expect(duplicateCanvasRecord(original)).toEqual({
      id: String(NOW_MS + 5),
      name: 'page Copy.jsx',
      code: '<p>',
      createdAt: new Date(NOW_MS + 5).toISOString(),
      updatedAt: new Date(NOW_MS + 5).toISOString(),
      source: 'duplicate',
      packaging: defaultPackaging('page Copy.jsx'),
      categoryId: null,
    });
  });
});

describe('list helpers', () => {
  const a = createCanvasRecord('a.jsx', 'A');
  const b = { ...createCanvasRecord('b.jsx', 'B'), id: 'b' };
  const b2 = { ...createCanvasRecord('b.jsx', 'B'), id: 'b2' };

  it.each<[string, unknown, string, string, CanvasRecord | null]>([
    ['the first exact match', [a, b, b2], 'b.jsx', 'B', b],
    ['name must match exactly', [a, b], 'B.jsx', 'B', null],
    ['code must match exactly', [a, b], 'b.jsx', 'B ', null],
    ['not a list', { 0: a }, 'a.jsx', 'A', null],
    ['empty list', [], 'a.jsx', 'A', null],
  ])('findEqualCanvas: %s', (_why, list, name, code, expected) => {
    expect(findEqualCanvas(list, name, code)).toBe(expected);
  });

  it.each<[string, CanvasRecord[], string, string | null]>([
    ['first other record', [a, b, b2], a.id, 'b'],
    ['first record when another is deleted', [a, b], 'b', a.id],
    ['none when the only record goes', [b], 'b', null],
    ['none for an empty list', [], 'b', null],
  ])('nextActiveAfterDelete: %s', (_why, list, id, expected) => {
    expect(nextActiveAfterDelete(list, id)).toBe(expected);
  });

  it.each<[string | null | undefined, string]>([
    [undefined, 'empty'],
    ['', 'empty'],
    ['x'.repeat(1), 'xs'],
    ['x'.repeat(499), 'xs'],
    ['x'.repeat(500), 's'],
    ['x'.repeat(1_999), 's'],
    ['x'.repeat(2_000), 'm'],
    ['x'.repeat(9_999), 'm'],
    ['x'.repeat(10_000), 'l'],
    ['x'.repeat(39_999), 'l'],
    ['x'.repeat(40_000), 'xl'],
    ['😀'.repeat(250), 's'],
  ])('sizeBucket of %# is %s', (code, expected) => {
    expect(sizeBucket(code)).toBe(expected);
  });
});

describe('record changes', () => {
  const base = createCanvasRecord('chart.tsx', 'old', { categoryId: 'cat-fun', source: 'file' });
  const later = new Date(NOW_MS + 1000).toISOString();
  beforeEach(() => vi.setSystemTime(NOW_MS + 1000));

  it('rename sets the name as given and stamps updatedAt', () => {
    const renamed = renameCanvasRecord(base, 'Sales');
    expect(renamed).toEqual({ ...base, name: 'Sales', updatedAt: later });
    expect(base.name).toBe('chart.tsx');
    expect(Object.keys(renamed)).toEqual(FIELD_ORDER);
  });

  it('packaging change lays the fields over the packaging, keeping its key order', () => {
    const changed = updateCanvasPackaging(base, { bundleId: 'com.x.y', appName: 'X' });
    expect(changed.packaging).toEqual({ ...base.packaging, appName: 'X', bundleId: 'com.x.y' });
    expect(Object.keys(changed.packaging)).toEqual(['appName', 'windowTitle', 'bundleId', 'iconPath']);
    expect(changed.updatedAt).toBe(later);
  });

  it('packaging change starts from the default of the name when the record has none', () => {
    const bare = { ...base, packaging: undefined } as unknown as CanvasRecord;
    expect(updateCanvasPackaging(bare, { iconPath: '/i.png' }).packaging).toEqual({ ...defaultPackaging('chart.tsx'), iconPath: '/i.png' });
  });

  it.each<[string, Parameters<typeof editSaveCanvasRecord>[1], Partial<CanvasRecord>]>([
    ['code and name replaced, category kept', { code: 'new', name: 'Sales.tsx' }, { code: 'new', name: 'Sales.tsx', categoryId: 'cat-fun' }],
    ['empty category id is none', { code: 'new', categoryId: '' }, { code: 'new', name: 'chart.tsx', categoryId: null }],
    ['another category', { categoryId: 'cat-sky' }, { code: 'old', categoryId: 'cat-sky' }],
  ])('edit-save: %s', (_why, changes, expected) => {
    expect(editSaveCanvasRecord(base, changes)).toEqual({ ...base, ...expected, source: 'paste', updatedAt: later });
  });

  it.each<[string | null, string | null]>([
    ['cat-sky', 'cat-sky'],
    ['', null],
    [null, null],
  ])('category assignment of %j gives %j', (id, expected) => {
    expect(assignCanvasRecordCategory(base, id)).toEqual({ ...base, categoryId: expected, updatedAt: later });
  });
});
