import { describe, expect, it } from 'vitest';
import { filterCanvases, searchQuery } from './search';
import { markLibraryPainted } from '../startup/startOrder';
import { characterPositions, compileQuery, indexAhead, indexInBackground, indexRecord, isIndexed, textMatches } from './searchIndex';

const texts = [
  'export default function Budget() { return <h1>Budget €</h1>; }',
  '<!doctype html><title>Grüße</title><p>Café ✓</p>',
  'const ratio = a / b; // 50%',
  // Characters whose lower case is longer, crosses into ASCII, or lies outside the BMP.
  'KELVIN: 5 \u212a, İstanbul',
  'ſtraße ẞ ΟΔΟΣ',
  '𐐀 deseret',
  'a.b*c(d)[e]{f}|g^h$i\\j/k?l+m',
  '',
  // Longer than the window a text is folded in: grams across its edges, "İ" folded on one.
  `${'y'.repeat(4094)}Budget`,
  `${'x'.repeat(4095)}İstanbul`,
];
const queries = [
  'budget',
  'get()',
  'grüße',
  'café ✓',
  '€',
  '50%',
  'a / b',
  'zz',
  'h1>b',
  'ratio = a',
  'x',
  '</',
  'k',
  '5 k',
  'kelvin',
  searchQuery('İstanbul'),
  'istanbul',
  'i',
  'stra',
  'ss',
  'ß',
  'οδοσ',
  'οδος',
  '𐐨',
  '𐐨 d',
  'b*c(d)[e]{f}|g^h$i\\j/k?l+m',
  '.',
  'yybud',
  searchQuery('xİstan'),
  'xi',
];

describe('the search index', () => {
  it.each(queries)('finds %j exactly where the lower-cased text holds it, indexed or not', (query) => {
    const compiled = compileQuery(query);
    for (const code of texts) {
      const record = { name: 'Canvas.jsx', code };
      const expected = 'canvas.jsx'.includes(query) || code.toLowerCase().includes(query);
      expect(textMatches(record, compiled), `${code} before indexing`).toBe(expected);
      indexRecord(record);
      expect(textMatches(record, compiled), `${code} indexed`).toBe(expected);
    }
  });

  it('passes over an indexed record that cannot match without reading its code', () => {
    let reads = 0;
    const code = 'export default function Budget() { return <h1>Budget</h1>; }';
    const record = {
      name: 'Budget.jsx',
      get code() {
        reads++;
        return code;
      },
    };
    indexRecord(record);
    reads = 0;
    expect(textMatches(record, compileQuery('pomodoro'))).toBe(false);
    expect(reads).toBe(0);
    expect(textMatches(record, compileQuery('<h1>'))).toBe(true);
  });

  it('indexes a new copy of the library: an unchanged record keeps its matches, a changed one matches its own text', async () => {
    markLibraryPainted();
    const library = [
      { id: '1', name: 'Alpha.jsx', code: 'const kind = "gamma";' },
      { id: '2', name: 'Beta.jsx', code: 'const kind = "gamma";' },
      { id: '3', name: 'Gamma.jsx', code: 'const kind = "epsilon";' },
    ];
    await indexInBackground(library);
    const copies = [{ ...library[0] }, { ...library[1], code: 'const kind = "delta";' }, { ...library[2], name: 'Renamed.jsx' }];
    await indexInBackground(copies);
    expect(copies.every(isIndexed)).toBe(true);
    const found = (text: string) => copies.filter((record) => textMatches(record, compileQuery(text))).map((record) => record.id);
    expect(found('gamma')).toEqual(['1']);
    expect(found('delta')).toEqual(['2']);
    expect(found('alpha')).toEqual(['1']);
    expect(found('renamed')).toEqual(['3']);
    expect(found('"epsilon"')).toEqual(['3']);
  });

  it('gives the copies of records indexed ahead their entries at their first search', async () => {
    const read = [
      { id: 'a1', name: 'Alpha.jsx', code: 'const kind = "gamma";' },
      { id: 'a2', name: 'Beta.jsx', code: 'const kind = "delta";' },
    ];
    await indexAhead(read);
    const copies = [{ ...read[0] }, { ...read[1], code: 'const kind = "epsilon";' }];
    expect(copies.map(isIndexed)).toEqual([true, false]);
    expect(copies.filter((record) => textMatches(record, compileQuery('gamma'))).map((record) => record.id)).toEqual(['a1']);
    expect(copies.filter((record) => textMatches(record, compileQuery('epsilon'))).map((record) => record.id)).toEqual(['a2']);
  });

  it('answers a one-character query over an indexed library from its character table, as the entries do', async () => {
    markLibraryPainted();
    // Over a word of positions, so that a bit set spans two words.
    const library = Array.from({ length: 40 }, (_, i) => ({ id: `t${i}`, name: `Canvas ${i}.jsx`, code: texts[i % texts.length], categoryId: null }));
    expect(characterPositions(library, compileQuery('x'))).toBeNull();
    await indexInBackground(library);
    for (const character of ['x', 'k', 'i', '€', '.', '/', 'z', '3']) {
      const query = compileQuery(searchQuery(character));
      const expected = library.filter((record) => textMatches(record, query)).map((record) => record.id);
      const positions = characterPositions(library, query);
      expect(positions === null, character).toBe(character === '€');
      if (positions) expect(library.filter((_, i) => (positions[i >>> 5] & (1 << (i & 31))) !== 0).map((record) => record.id), character).toEqual(expected);
      expect(filterCanvases(library, [], character).map((record) => record.id), character).toEqual(expected);
    }
    expect(characterPositions(library, compileQuery('xi'))).toBeNull();
  });

  it('indexes a list again when a newer list cut its indexing short and it came back meanwhile', async () => {
    markLibraryPainted();
    const list = Array.from({ length: 8 }, (_, i) => ({ id: `s${i}`, name: `Swap ${i}.jsx`, code: 'const x = 1;', categoryId: null }));
    // Half way through the walk another list is given, which stops it, and right after that
    // this one again.
    let swapped = false;
    Object.defineProperty(list[3], 'id', {
      get() {
        if (!swapped) {
          swapped = true;
          void indexInBackground([{ id: 'o1', name: 'Other.jsx', code: 'zzz' }]);
          queueMicrotask(() => void indexInBackground(list));
        }
        return 's3';
      },
    });
    await indexInBackground(list);
    expect(swapped).toBe(true);
    expect(list.every(isIndexed)).toBe(true);
    expect(characterPositions(list, compileQuery('x'))).toEqual(Int32Array.of(0xff));
    expect(filterCanvases(list, [], 'x')).toHaveLength(8);
  });

  it('narrows while typing on and widens again when the query is shortened', () => {
    const list = [
      { id: '1', name: 'Budget.jsx', code: 'a', categoryId: null },
      { id: '2', name: 'Budgie.jsx', code: 'b', categoryId: null },
      { id: '3', name: 'Other.jsx', code: 'bud', categoryId: null },
    ];
    const ids = (text: string) => filterCanvases(list, [], text).map((c) => c.id);
    expect(ids('bud')).toEqual(['1', '2', '3']);
    expect(ids('budg')).toEqual(['1', '2']);
    expect(ids('budge')).toEqual(['1']);
    expect(ids('budg')).toEqual(['1', '2']);
    // A changed record is a new record: its own text counts.
    const changed = [list[0], { ...list[1], name: 'Budget too.jsx' }, list[2]];
    expect(filterCanvases(changed, [], 'budget').map((c) => c.id)).toEqual(['1', '2']);
  });

  it('gives the list itself when every canvas matches, and the same list for the same query', () => {
    const list = [
      { id: '1', name: 'A.jsx', code: 'x', categoryId: null },
      { id: '2', name: 'B.jsx', code: 'x', categoryId: null },
    ];
    const categories = [{ id: 'c', name: 'Letters', tint: 'sky' as const }];
    expect(filterCanvases(list, categories, 'x')).toBe(list);
    const first = filterCanvases(list, categories, 'a.');
    expect(first.map((c) => c.id)).toEqual(['1']);
    expect(filterCanvases(list, categories, ' A. ')).toBe(first);
  });
});
