import { describe, expect, it } from 'vitest';
import { listCollection, makeSharedEntry, mergeSharedLogs, parseSharedLog, sharedLogPath } from './sharedLog';

const line = (e: Record<string, unknown>) => JSON.stringify({ client: 'a', seq: 1, ...e });
const put = (collection: unknown, id: unknown, record: unknown, ts: number, client = 'a', seq = 1) =>
  line({ ts, client, seq, op: 'put', collection, id, record });
const del = (collection: unknown, id: unknown, ts: number, client = 'a') => line({ ts, client, op: 'del', collection, id });
const file = (...lines: string[]) => lines.map((l) => l + '\n').join('');

describe('merge of the shared logs', () => {
  it.each([
    ['the later time wins, whichever file it is in', [file(put('notes', 'alpha', 'first', 1000, 'A')), file(put('notes', 'alpha', 'second', 2000, 'B'))], { notes: { alpha: 'second' } }],
    ['the later time wins, also when it is read first', [file(put('notes', 'alpha', 'second', 2000, 'B')), file(put('notes', 'alpha', 'first', 1000, 'A'))], { notes: { alpha: 'second' } }],
    ['equal times: the greater client id wins', [file(put('n', 'x', 'from b', 5, 'b')), file(put('n', 'x', 'from a', 5, 'a'))], { n: { x: 'from b' } }],
    ['equal time and client: the greater sequence number wins', [file(put('n', 'x', 'two', 5, 'a', 2), put('n', 'x', 'one', 5, 'a', 1))], { n: { x: 'two' } }],
    ['a later delete drops the pair and its emptied collection', [file(put('notes', 'alpha', 'r', 1000), del('notes', 'alpha', 1500))], {}],
    ['a later put brings a deleted pair back', [file(put('notes', 'alpha', 'r', 1000), del('notes', 'alpha', 1500), put('notes', 'alpha', 'back', 2000))], { notes: { alpha: 'back' } }],
    ['pairs are not confused when their texts join alike', [file(put('a b', 'c', 1, 1), put('a', 'b c', 2, 1))], { 'a b': { c: 1 }, a: { 'b c': 2 } }],
    ['collections and ids count as their text forms', [file(put(1, 2, 'old', 1), put('1', '2', 'new', 2))], { 1: { 2: 'new' } }],
  ])('%s', (_reason, texts, expected) => {
    expect(JSON.parse(JSON.stringify(mergeSharedLogs(texts)))).toEqual(expected);
  });

  it('skips damaged lines and lines without the fields, and reads on', () => {
    const text = [
      put('n', 'kept-1', 1, 1),
      '{"ts":2,"client":"a","op":"put","collection":"n","id":"cut', // cut by a crash
      'not json',
      '[1,2]',
      line({ ts: 3, op: 'put', collection: 'n', id: null, record: 1 }),
      line({ ts: 3, op: '', collection: 'n', id: 'x', record: 1 }),
      line({ ts: 3, collection: 'n', id: 'x', record: 1 }),
      line({ ts: '3', op: 'put', collection: 'n', id: 'x', record: 1 }),
      line({ ts: 3, client: 7, op: 'put', collection: 'n', id: 'x', record: 1 }),
      '   ',
      put('n', 'kept-2', 2, 4) + '\r',
    ].join('\n');
    expect(parseSharedLog(text).map((e) => e.id)).toEqual(['kept-1', 'kept-2']);
    expect(JSON.parse(JSON.stringify(mergeSharedLogs([text])))).toEqual({ n: { 'kept-1': 1, 'kept-2': 2 } });
  });

  it("never reaches the objects' prototypes", () => {
    const state = mergeSharedLogs([
      file(
        line({ ts: 1, op: 'put', collection: '__proto__', id: 'isAdmin', record: true }),
        line({ ts: 1, op: 'put', collection: 'users', id: '__proto__', record: { isAdmin: true } }),
        line({ ts: 1, op: 'put', collection: 'constructor', id: 'prototype', record: 1 }),
        line({ ts: 1, op: 'put', collection: 'users', id: 'constructor', record: 1 }),
        put('users', 'ann', { name: 'Ann' }, 1),
      ),
    ]);
    expect(({} as Record<string, unknown>).isAdmin).toBeUndefined();
    expect(Object.keys(state)).toEqual(['users']);
    expect(Object.keys(state.users!)).toEqual(['ann']);
    expect(listCollection(state, 'users')).toEqual([{ id: 'ann', name: 'Ann' }]);
  });
});

describe('list of a collection', () => {
  const state = mergeSharedLogs([file(put('c', 's', 'ab', 1), put('c', 'n', 5, 1), put('c', 'r', { id: 'own', v: 1 }, 1), put('c', 'z', null, 1))]);
  it('puts the id first and spreads the record over it', () => {
    expect(listCollection(state, 'c')).toEqual([
      { id: 's', 0: 'a', 1: 'b' },
      { id: 'n' },
      { id: 'own', v: 1 },
      { id: 'z' },
    ]);
    expect(listCollection(state, 'missing')).toEqual([]);
    expect(listCollection(state, '__proto__')).toEqual([]);
  });
});

describe('entries and file names', () => {
  it('writes the fields in order and a record only for a put', () => {
    expect(Object.keys(makeSharedEntry('put', 'c', 'i', { a: 1 }, 'me', 3, 10))).toEqual(['ts', 'client', 'seq', 'op', 'collection', 'id', 'record']);
    expect(makeSharedEntry('del', 'c', 'i', { a: 1 }, 'me', 4, 10)).toEqual({ ts: 10, client: 'me', seq: 4, op: 'del', collection: 'c', id: 'i' });
    expect('record' in makeSharedEntry('put', 'c', 'i', undefined, 'me', 5, 10)).toBe(false);
  });

  it.each([
    ['/shared', 'ab-12', '/shared/ab-12.jsonl'],
    ['C:\\Users\\ann\\OneDrive\\team\\', 'x', 'C:\\Users\\ann\\OneDrive\\team/x.jsonl'],
    ['/shared//', 'a.b/c:d', '/shared/abcd.jsonl'],
  ])('folder %s, client %s: %s', (folder, client, path) => {
    expect(sharedLogPath(folder, client)).toBe(path);
  });
});
