import { describe, expect, it } from 'vitest';
import { filterCanvases } from './search';
import { querySignature, textMatches } from './searchIndex';

const texts = [
  'export default function Budget() { return <h1>Budget €</h1>; }',
  '<!doctype html><title>Grüße</title><p>Café ✓</p>',
  'const ratio = a / b; // 50%',
  '',
];
const queries = ['budget', 'get()', 'grüße', 'café ✓', '€', '50%', 'a / b', 'zz', 'h1>b', 'ratio = a', 'x', '</'];

describe('the search index', () => {
  it.each(queries)('finds %j exactly where the text holds it', (query) => {
    for (const code of texts) {
      const record = { name: 'Canvas.jsx', code };
      const expected = 'canvas.jsx'.includes(query) || code.toLowerCase().includes(query);
      expect(textMatches(record, query, querySignature(query)), code).toBe(expected);
    }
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
});
