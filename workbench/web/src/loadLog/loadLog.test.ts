import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type * as LoadLogModule from './loadLog';
import { normaliseEntry, parseStoredLog, type LoadLogReport } from './normalise';

const KEY = 'quillo_load_log_v1';

// The log reads storage once, at page start: each test starts a fresh copy of the module.
async function startPage(stored?: string): Promise<typeof LoadLogModule> {
  vi.resetModules();
  if (stored === undefined) localStorage.removeItem(KEY);
  else localStorage.setItem(KEY, stored);
  return import('./loadLog');
}

function report(overrides: Record<string, unknown> = {}): LoadLogReport {
  return { project: 'Sales', file: 'dash.jsx', kind: 'component', dependencies: [], status: 'rendered', error: null, ...overrides } as LoadLogReport;
}

beforeEach(() => {
  vi.spyOn(console, 'info').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
});

describe('normaliseEntry', () => {
  const NOW = '2026-12-15T10:00:00.000Z';
  const cases: Array<[string, Record<string, unknown>, Record<string, unknown>]> = [
    [
      'empty report: every default',
      {},
      { ts: NOW, project: 'Untitled', file: 'canvas', kind: 'component', status: 'rendered', error: null, dependencies: [] },
    ],
    ['empty project and file', { project: '', file: '' }, { project: 'Untitled', file: 'canvas' }],
    ['a ts given by the caller stays', { ts: '2020-01-01T00:00:00.000Z' }, { ts: '2020-01-01T00:00:00.000Z' }],
    ['status error stays', { status: 'error', error: 'boom' }, { status: 'error', error: 'boom' }],
    ['unexpected status is rendered', { status: 'exploded' }, { status: 'rendered' }],
    ['empty error is null', { error: '' }, { error: null }],
    ['a non-text error becomes text', { error: 42 }, { error: '42' }],
    ['html kind stays', { kind: 'html' }, { kind: 'html' }],
    ['dependencies that are not a list', { dependencies: 'react' }, { dependencies: [] }],
    [
      'dependency defaults',
      { dependencies: [{}, { name: 7, source: null, status: 'weird', error: '' }, { name: 'x', source: 'cdn:esm.sh', status: 'failed', error: 'e' }] },
      {
        dependencies: [
          { name: 'unknown', source: 'unknown', status: 'loaded', error: null },
          { name: '7', source: 'unknown', status: 'loaded', error: null },
          { name: 'x', source: 'cdn:esm.sh', status: 'failed', error: 'e' },
        ],
      },
    ],
  ];
  it.each(cases)('%s', (_why, input, expected) => {
    expect(normaliseEntry(input, NOW)).toMatchObject(expected);
  });

  it('stores the keys in the documented order', () => {
    expect(Object.keys(normaliseEntry({ dependencies: [{}] }, NOW))).toEqual(['ts', 'project', 'file', 'kind', 'status', 'error', 'dependencies']);
    expect(Object.keys(normaliseEntry({ dependencies: [{}] }, NOW).dependencies[0])).toEqual(['name', 'source', 'status', 'error']);
  });
});

describe('parseStoredLog', () => {
  const cases: Array<[string, string | null, number]> = [
    ['missing key', null, 0],
    ['not JSON', '{oops', 0],
    ['not an array', '{"a":1}', 0],
    ['non-object entries are dropped', '[1, "x", null, [], {"project":"A"}]', 1],
  ];
  it.each(cases)('%s', (_why, text, length) => {
    expect(parseStoredLog(text)).toHaveLength(length);
  });

  it('normalises an old entry without a dependency list or time', () => {
    expect(parseStoredLog('[{"project":"Old","status":"error"}]')).toEqual([
      { ts: '', project: 'Old', file: 'canvas', kind: 'component', status: 'error', error: null, dependencies: [] },
    ]);
  });
});

describe('the load log', () => {
  it('starts from what storage holds and publishes it on the window', async () => {
    const stored = JSON.stringify([normaliseEntry(report(), '2026-01-01T00:00:00.000Z')]);
    const log = await startPage(stored);
    expect(log.getLoadLog()).toHaveLength(1);
    expect(window.__QUILLO_LOAD_LOG__).toEqual(log.getLoadLog());
  });

  it.each([['not an array', '"hi"'], ['not JSON', 'nope']])('starts empty when storage is %s, and the first append overwrites it', async (_why, stored) => {
    const log = await startPage(stored);
    expect(log.getLoadLog()).toEqual([]);
    log.appendLoadLog(report());
    expect(JSON.parse(localStorage.getItem(KEY)!)).toHaveLength(1);
  });

  it('keeps the newest 50, newest first, in storage and on the window', async () => {
    const log = await startPage();
    for (let i = 1; i <= 51; i++) log.appendLoadLog(report({ file: `f${i}.jsx` }));
    const list = log.getLoadLog();
    expect(list).toHaveLength(50);
    expect(list[0].file).toBe('f51.jsx');
    expect(list[49].file).toBe('f2.jsx');
    expect(JSON.parse(localStorage.getItem(KEY)!)).toEqual(list);
    expect(window.__QUILLO_LOAD_LOG__).toEqual(list);
  });

  it('returns the entry as stored, stamped with an ISO time', async () => {
    const log = await startPage();
    const entry = log.appendLoadLog(report());
    expect(entry.ts).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(log.getLoadLog()[0]).toEqual(entry);
  });

  it('getLoadLog hands out a copy', async () => {
    const log = await startPage();
    log.appendLoadLog(report());
    log.getLoadLog().pop();
    expect(log.getLoadLog()).toHaveLength(1);
  });

  it('keeps the list right when storage refuses the write', async () => {
    const log = await startPage();
    const setItem = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    expect(() => log.appendLoadLog(report())).not.toThrow();
    expect(log.getLoadLog()).toHaveLength(1);
    setItem.mockRestore();
    log.appendLoadLog(report());
    expect(JSON.parse(localStorage.getItem(KEY)!)).toHaveLength(2);
  });

  describe('console line', () => {
    const cases: Array<[string, Record<string, unknown>, 'info' | 'warn', string]> = [
      ['ok render', {}, 'info', '[load-log] Sales / dash.jsx (component) \u2014 ok'],
      ['failed render', { status: 'error', error: 'x' }, 'warn', '[load-log] Sales / dash.jsx (component) \u2014 error'],
      [
        'rendered with a failed dependency',
        { dependencies: [{ name: 'a', source: 'cdn:esm.sh', status: 'failed', error: 'e' }, { name: 'b', source: 'vendor', status: 'loaded', error: null }] },
        'warn',
        '[load-log] Sales / dash.jsx (component) \u2014 rendered, 1 dependency failure(s)',
      ],
      ['html with defaults', { project: '', file: undefined, kind: 'html' }, 'info', '[load-log] Untitled / canvas (html) \u2014 ok'],
    ];
    it.each(cases)('%s', async (_why, overrides, level, text) => {
      const log = await startPage();
      const entry = log.appendLoadLog(report(overrides));
      expect(console[level]).toHaveBeenCalledTimes(1);
      expect(vi.mocked(console[level]).mock.calls[0][0]).toBe(text);
      expect(console[level === 'info' ? 'warn' : 'info']).not.toHaveBeenCalled();
      if (level === 'warn') expect(vi.mocked(console.warn).mock.calls[0][1]).toEqual({ error: entry.error, dependencies: entry.dependencies });
      else expect(vi.mocked(console.info).mock.calls[0][1]).toEqual(entry.dependencies);
    });
  });

  it('calls listeners in order with the list, skipping one that throws, until unsubscribed', async () => {
    const log = await startPage();
    const calls: string[] = [];
    const first = vi.fn(() => calls.push('first'));
    const broken = vi.fn(() => {
      throw new Error('listener bug');
    });
    const last = vi.fn((list: unknown[]) => calls.push(`last:${list.length}`));
    log.subscribeLoadLog(first);
    const unsubscribeBroken = log.subscribeLoadLog(broken);
    const unsubscribeLast = log.subscribeLoadLog(last);

    log.appendLoadLog(report());
    expect(calls).toEqual(['first', 'last:1']);

    unsubscribeBroken();
    unsubscribeLast();
    log.clearLoadLog();
    expect(calls).toEqual(['first', 'last:1', 'first']);
    expect(broken).toHaveBeenCalledTimes(1);
  });

  it('clearing empties memory, storage and the window global and tells listeners', async () => {
    const log = await startPage();
    log.appendLoadLog(report());
    const listener = vi.fn();
    log.subscribeLoadLog(listener);
    log.clearLoadLog();
    expect(log.getLoadLog()).toEqual([]);
    expect(localStorage.getItem(KEY)).toBe('[]');
    expect(window.__QUILLO_LOAD_LOG__).toEqual([]);
    expect(listener).toHaveBeenCalledWith([]);
  });
});
