import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import storedV1 from './fixtures/tovik_categories_v1.json';
import {
  CATEGORIES_KEY,
  CATEGORY_TINTS,
  DEFAULT_CATEGORIES,
  UNCATEGORIZED_CATEGORY,
  createCategory,
  deleteCategoryFromList,
  findCategoryByName,
  groupCanvasesByCategory,
  loadCategories,
  mergeCategoriesByName,
  recolorCategoryInList,
  renameCategoryInList,
  saveCategories,
  tintStyle,
  uncategorizeCanvases,
  type Category,
} from './categories';

beforeEach(() => localStorage.clear());
afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
});

const defaults = () => DEFAULT_CATEGORIES.map((c) => ({ ...c }));

describe('tints and defaults', () => {
  it('lists the six tints in sidebar order', () => {
    expect(CATEGORY_TINTS.map((t) => t.key)).toEqual(['blush', 'sand', 'sage', 'sky', 'lilac', 'rose']);
    expect(tintStyle('sky')).toEqual({ key: 'sky', dot: 'bg-[#d6e6f5]', chip: 'bg-[#eef4fb]', text: 'text-[#1e466d]' });
  });

  it.each(['teal', '', null, undefined, 3, 'BLUSH', 'toString'])('tintStyle(%j) is the blush row', (key) => {
    expect(tintStyle(key).key).toBe('blush');
  });

  it('has the six default categories in order', () => {
    expect(DEFAULT_CATEGORIES.map((c) => [c.id, c.name, c.tint])).toEqual([
      ['cat-finance', 'Finance', 'sage'],
      ['cat-marketing', 'Marketing', 'rose'],
      ['cat-dashboards', 'Dashboards', 'sky'],
      ['cat-calculators', 'Calculators', 'sand'],
      ['cat-productivity', 'Productivity', 'lilac'],
      ['cat-fun', 'Fun', 'blush'],
    ]);
  });
});

describe('loadCategories', () => {
  it.each<[string, string | null, Category[]]>([
    ['a fresh workbench has the defaults', null, defaults()],
    ['the stored v1 fixture', JSON.stringify(storedV1), storedV1 as Category[]],
    ['an empty array stays empty', '[]', []],
    ['an object gives the defaults', '{"id":"x","name":"y"}', defaults()],
    ['text that does not parse gives the defaults', '[{', defaults()],
    ['an empty text gives the defaults', '', defaults()],
    ['an unknown tint reads back as blush', '[{"id":"c1","name":"A","tint":"teal"}]', [{ id: 'c1', name: 'A', tint: 'blush' }]],
    ['a missing tint reads back as blush', '[{"id":"c1","name":"A"}]', [{ id: 'c1', name: 'A', tint: 'blush' }]],
    [
      'elements without string id and name are dropped',
      '[null,1,"x",[],{"id":"c1"},{"name":"B"},{"id":2,"name":"C"},{"id":"c4","name":4},{"id":"c5","name":"E","tint":"sage","extra":1}]',
      [{ id: 'c5', name: 'E', tint: 'sage' }],
    ],
    ['names are kept as stored', '[{"id":"c1","name":"  Padded ","tint":"sky"}]', [{ id: 'c1', name: '  Padded ', tint: 'sky' }]],
  ])('%s', (_why, raw, expected) => {
    if (raw !== null) localStorage.setItem(CATEGORIES_KEY, raw);
    expect(loadCategories()).toEqual(expected);
  });

  it('gives a copy of the defaults, not the frozen table', () => {
    const list = loadCategories();
    list[0].name = 'Changed';
    expect(DEFAULT_CATEGORIES[0].name).toBe('Finance');
  });

  it('falls back to the defaults when storage is disabled', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    expect(loadCategories()).toEqual(defaults());
  });

  it('saves {id, name, tint} and reads back the same list; a refused write is ignored', () => {
    const list = [{ id: 'c1', name: 'A', tint: 'rose' as const }];
    saveCategories(list);
    expect(localStorage.getItem(CATEGORIES_KEY)).toBe('[{"id":"c1","name":"A","tint":"rose"}]');
    expect(loadCategories()).toEqual(list);
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    expect(() => saveCategories(list)).not.toThrow();
  });
});

describe('createCategory', () => {
  it.each<[string, string | undefined, string, string]>([
    ['  Client work  ', 'sky', 'Client work', 'sky'],
    ['   ', undefined, 'New category', 'blush'],
    ['', 'sage', 'New category', 'sage'],
    ['Teal one', 'teal', 'Teal one', 'blush'],
  ])('(%j, %j) is named %j with tint %j', (name, tint, expectedName, expectedTint) => {
    const category = createCategory(name, tint);
    expect(category).toEqual({ id: expect.stringMatching(/^cat-[0-9a-z]+-[0-9a-z]{0,4}$/), name: expectedName, tint: expectedTint });
  });

  it('stamps the time in base 36 and gives two same-named categories two ids', () => {
    vi.spyOn(Date, 'now').mockReturnValue(1_734_260_000_000);
    const a = createCategory('Same');
    const b = createCategory('Same');
    expect(a.id.startsWith(`cat-${(1_734_260_000_000).toString(36)}-`)).toBe(true);
    expect(a.name).toBe(b.name);
    expect(a.id).not.toBe(b.id);
  });
});

describe('matching and merging by name', () => {
  const list: Category[] = [
    { id: 'a1', name: 'Work', tint: 'sky' },
    { id: 'a2', name: ' work ', tint: 'rose' },
    { id: 'b', name: 'Fun', tint: 'blush' },
  ];

  it.each<[string, string, string | null]>([
    ['matches trimmed and without regard to case, first wins', '  WORK ', 'a1'],
    ['exact', 'Fun', 'b'],
    ['no match', 'Play', null],
    ['an empty name matches nothing', '   ', null],
  ])('findCategoryByName: %s', (_why, name, expected) => {
    expect(findCategoryByName(list, name)?.id ?? null).toBe(expected);
  });

  it('adds nothing for a carried "  finance " and maps finance to cat-finance', () => {
    const { categories, idByName } = mergeCategoriesByName(DEFAULT_CATEGORIES, [{ name: '  finance ', tint: 'rose' }]);
    expect(categories).toEqual(DEFAULT_CATEGORIES);
    expect(idByName.get('finance')).toBe('cat-finance');
  });

  it('maps a shared name to the last category of the list', () => {
    expect(mergeCategoriesByName(list, []).idByName.get('work')).toBe('a2');
  });

  it('appends unknown carried categories once each, in order, with their tints', () => {
    const { categories, idByName } = mergeCategoriesByName(list, [
      { name: 'Travel', tint: 'sage' },
      { name: ' TRAVEL', tint: 'sky' },
      { name: 'Home', tint: 'purple' },
      { name: '  ', tint: 'sky' },
      null,
      { name: 7 as unknown as string },
    ]);
    expect(categories.slice(0, 3)).toEqual(list);
    expect(categories.slice(3).map((c) => [c.name, c.tint])).toEqual([
      ['Travel', 'sage'],
      ['Home', 'blush'],
    ]);
    expect(idByName.get('travel')).toBe(categories[3].id);
    expect(idByName.get('home')).toBe(categories[4].id);
    expect(idByName.has('')).toBe(false);
  });

  it('is safe with names that are object property names', () => {
    const { categories, idByName } = mergeCategoriesByName([], [{ name: '__proto__' }, { name: 'constructor' }]);
    expect(categories).toHaveLength(2);
    expect(idByName.get('__proto__')).toBe(categories[0].id);
  });

  it('leaves the given list unchanged', () => {
    const before = JSON.stringify(list);
    mergeCategoriesByName(list, [{ name: 'New' }]);
    expect(JSON.stringify(list)).toBe(before);
  });
});

describe('list changes', () => {
  const list = defaults();

  it.each<[string, Category[], Category[]]>([
    ['rename trims the name', renameCategoryInList(list, 'cat-fun', '  Games '), list.map((c) => (c.id === 'cat-fun' ? { ...c, name: 'Games' } : c))],
    ['rename to blanks changes nothing', renameCategoryInList(list, 'cat-fun', '   '), list],
    ['rename of an unknown id changes nothing', renameCategoryInList(list, 'nope', 'X'), list],
    ['recolour', recolorCategoryInList(list, 'cat-fun', 'sky'), list.map((c) => (c.id === 'cat-fun' ? { ...c, tint: 'sky' } : c))],
    ['recolour to an unknown tint is blush', recolorCategoryInList(list, 'cat-finance', 'teal'), list.map((c) => (c.id === 'cat-finance' ? { ...c, tint: 'blush' } : c))],
    ['delete', deleteCategoryFromList(list, 'cat-marketing'), list.filter((c) => c.id !== 'cat-marketing')],
    ['delete of an unknown id', deleteCategoryFromList(list, 'nope'), list],
  ])('%s', (_why, result, expected) => {
    expect(result).toEqual(expected);
    expect(result).not.toBe(list);
  });

  it('leaves canvases of a deleted category without one, their updatedAt unchanged', () => {
    const canvases = [
      { id: '1', categoryId: 'cat-fun', updatedAt: 't1' },
      { id: '2', categoryId: 'cat-finance', updatedAt: 't2' },
      { id: '3', categoryId: 'cat-fun', updatedAt: 't3' },
    ];
    const result = uncategorizeCanvases(canvases, 'cat-fun');
    expect(result).toEqual([
      { id: '1', categoryId: null, updatedAt: 't1' },
      canvases[1],
      { id: '3', categoryId: null, updatedAt: 't3' },
    ]);
    expect(result[1]).toBe(canvases[1]);
  });
});

describe('groupCanvasesByCategory', () => {
  const c = (id: string, categoryId: string | null) => ({ id, categoryId });
  const categories: Category[] = [
    { id: 'k1', name: 'One', tint: 'sky' },
    { id: 'k2', name: 'Two', tint: 'sage' },
    { id: 'k3', name: 'Three', tint: 'rose' },
  ];
  const ids = (groups: ReturnType<typeof groupCanvasesByCategory>) => groups.map((g) => [g.category.id, g.canvases.map((x) => (x as unknown as { id: string }).id)]);

  it.each<[string, { id: string; categoryId: string | null }[], Category[], (string | string[])[][]]>([
    [
      'groups in category order, canvases in library order, empty groups dropped',
      [c('a', 'k2'), c('b', 'k1'), c('d', 'k2')],
      categories,
      [['k1', ['b']], ['k2', ['a', 'd']]],
    ],
    [
      'no category and an unknown category go to the uncategorised group, last',
      [c('a', null), c('b', 'k3'), c('x', 'gone')],
      categories,
      [['k3', ['b']], ['__uncategorized__', ['a', 'x']]],
    ],
    ['no canvases, no groups', [], categories, []],
    ['after deleting a category its canvases are uncategorised', [c('a', 'k1')], categories.slice(1), [['__uncategorized__', ['a']]]],
    ['two categories sharing an id: canvases in the first only', [c('a', 'k1')], [categories[0], { ...categories[0], name: 'Dup' }], [['k1', ['a']]]],
  ])('%s', (_why, canvases, list, expected) => {
    expect(ids(groupCanvasesByCategory(canvases, list))).toEqual(expected);
  });

  it('shows the uncategorised group as a category with no tint', () => {
    const [group] = groupCanvasesByCategory([c('a', null)], categories);
    expect(group.category).toEqual({ id: '__uncategorized__', name: 'Uncategorized', tint: null });
    expect(group.category).toBe(UNCATEGORIZED_CATEGORY);
  });
});
