import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { mountShell, seedLibrary } from '../app/testing';
import { CANVAS_LIST_KEY } from '../library/canvasStorage';
import { SIDEBAR_COLLAPSED_KEY } from './collapsedFlag';
import { cardMetaLine, filterCanvases, searchCounter } from './search';

vi.mock('../analytics/analytics', async (original) => ({
  ...(await original<typeof import('../analytics/analytics')>()),
  trackEvent: vi.fn(),
  initAnalytics: vi.fn(async () => null),
}));
vi.mock('../renderer/CanvasRenderer', () => ({
  CanvasRenderer: ({ code, hidden }: { code: string; hidden?: boolean }) => (hidden ? null : <div data-testid="renderer">{code}</div>),
}));

let mounted: Awaited<ReturnType<typeof mountShell>> | null = null;

// Whole-page renders with many simulated key presses: slow on a busy two-core machine.
vi.setConfig({ testTimeout: 30_000 });

beforeEach(() => {
  vi.useFakeTimers({ shouldAdvanceTime: true });
  localStorage.clear();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  mounted?.unmount();
  mounted = null;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function start(canvases?: Parameters<typeof seedLibrary>[0]) {
  if (canvases) seedLibrary(canvases);
  mounted = await mountShell();
  return mounted;
}

const card = (id: string) => screen.getByTestId(`canvas-card-${id}`);
const shownIds = () => [...document.querySelectorAll<HTMLElement>('[data-card-id]')].map((el) => el.dataset.cardId);
const search = () => screen.getByRole('searchbox', { name: 'Search projects' });
const announcement = () => screen.getByRole('status').textContent;
const storedNames = () => (JSON.parse(localStorage.getItem(CANVAS_LIST_KEY) ?? '[]') as { name: string }[]).map((c) => c.name);

const THREE = [
  { id: '1', name: 'Budget.jsx', code: 'const total = 1;', categoryId: 'cat-finance' },
  { id: '2', name: 'Pomodoro.jsx', code: 'timer', categoryId: 'cat-productivity' },
  { id: '3', name: 'Snake.html', code: '<canvas>', categoryId: null },
];

describe('search', () => {
  const categories = [{ id: 'c', name: 'Finance', tint: 'sage' as const }];
  const list = [
    { id: '1', name: 'Budget.jsx', code: 'x', categoryId: 'c' },
    { id: '2', name: 'Notes.jsx', code: 'mentions BUDGET', categoryId: null },
    { id: '3', name: 'Other.jsx', code: '', categoryId: null },
  ];
  it.each([
    ['', ['1', '2', '3']],
    ['   ', ['1', '2', '3']],
    ['budget', ['1', '2']],
    [' FIN ', ['1']],
    ['nothing', []],
  ])('%j matches %j', (text, ids) => {
    expect(filterCanvases(list, categories, text).map((c) => c.id)).toEqual(ids);
  });

  it.each([
    ['', 2, 5, '5', '2 of 5'],
    ['  ', 5, 5, '5/5', '5 of 5'],
    ['a', 2, 5, '2/5', '2 of 5'],
  ])('counter for %j', (text, matching, total, shown, label) => {
    expect(searchCounter(text, matching, total)).toEqual({ text: shown, label });
  });

  it('writes "unknown" for a missing or broken time', () => {
    expect(cardMetaLine('file', undefined)).toBe('file · unknown');
    expect(cardMetaLine('file', 'nope')).toBe('file · unknown');
  });

  it('filters the list, names the counter, says when nothing matches and clears on Esc', async () => {
    const { user } = await start(THREE);
    await user.type(search(), 'finance');
    expect(shownIds()).toEqual(['1']);
    expect(screen.getByLabelText('1 of 3')).toHaveTextContent('1/3');
    await user.click(screen.getByRole('button', { name: 'All apps' }));
    expect(screen.getByRole('button', { name: '‹ Categories' })).toHaveAttribute('aria-pressed', 'true');
    expect(shownIds()).toEqual(['1']);
    await user.clear(search());
    await user.type(search(), 'zzz');
    expect(screen.getByRole('listbox', { name: 'Saved canvases' })).toHaveTextContent('No matches for zzz. Press Esc to clear.');
    await user.keyboard('{Escape}');
    expect(search()).toHaveValue('');
    expect(shownIds()).toEqual(['1', '2', '3']);
  });
});

describe('a long list', () => {
  it('shows the matches of a new query from the top, also when scrolled far down', async () => {
    const many = Array.from({ length: 400 }, (_, i) => ({ id: String(i + 1), name: `${i % 2 ? 'Odd' : 'Even'} ${i}.jsx`, code: 'x' }));
    const { user } = await start(many);
    const list = screen.getByRole('listbox', { name: 'Saved canvases' });
    list.scrollTop = 20_000;
    fireEvent.scroll(list);
    expect(shownIds()).not.toContain('1');
    await user.type(search(), 'odd');
    expect(list.scrollTop).toBe(0);
    expect(shownIds().slice(0, 2)).toEqual(['2', '4']);
    await user.type(search(), ' 3');
    expect(shownIds().slice(0, 3)).toEqual(['4', '32', '34']);
  });

  it('a card place reused by a search shows its new canvas only: name, category, not armed', async () => {
    const many = Array.from({ length: 400 }, (_, i) => ({
      id: String(i + 1),
      name: `${i % 2 ? 'Odd' : 'Even'} ${i}.jsx`,
      code: 'x',
      categoryId: i % 2 ? null : 'cat-finance',
    }));
    const { user } = await start(many);
    const first = card('1');
    expect(within(first).getByRole('combobox')).toHaveValue('cat-finance');
    await user.click(within(first).getByRole('button', { name: 'Delete Even 0.jsx' }));
    await user.type(search(), 'odd');
    // The first card's place now holds "Odd 1.jsx".
    expect(card('2')).toBe(first);
    expect(within(first).getByTitle('Odd 1.jsx')).toHaveTextContent('Odd 1');
    expect(within(first).getByRole('button', { name: 'Delete Odd 1.jsx' })).toHaveTextContent(/^Delete$/);
    expect(within(first).getByRole('combobox', { name: 'Category for Odd 1.jsx' })).toHaveValue('');
    expect(screen.queryByTestId('canvas-card-1')).toBeNull();
  });
});

describe('delete with arming', () => {
  it('arms, deletes on the second press, announces and focuses the neighbour', async () => {
    const { user } = await start(THREE);
    await user.click(screen.getByRole('button', { name: 'Delete Budget.jsx' }));
    expect(screen.getByRole('button', { name: 'Confirm delete Budget.jsx' })).toHaveTextContent('Confirm delete');
    await user.click(screen.getByRole('button', { name: 'Confirm delete Budget.jsx' }));
    expect(storedNames()).toEqual(['Pomodoro.jsx', 'Snake.html']);
    expect(announcement()).toBe('Deleted Budget.jsx');
    await waitFor(() => expect(screen.getByTitle('Pomodoro.jsx')).toHaveFocus());
    act(() => vi.advanceTimersByTime(4000));
    expect(announcement()).toBe('');
  });

  it('disarms by itself after 3 s, and arming another card disarms the first', async () => {
    const { user } = await start(THREE);
    await user.click(screen.getByRole('button', { name: 'Delete Budget.jsx' }));
    act(() => vi.advanceTimersByTime(3000));
    expect(screen.getByRole('button', { name: 'Delete Budget.jsx' })).toHaveTextContent('Delete');

    await user.click(screen.getByRole('button', { name: 'Delete Budget.jsx' }));
    screen.getByTitle('Pomodoro.jsx').focus();
    await user.keyboard('{Delete}');
    expect(screen.getByRole('button', { name: 'Delete Budget.jsx' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Confirm delete Pomodoro.jsx' })).toBeInTheDocument();
    await user.keyboard('{Backspace}');
    expect(storedNames()).toEqual(['Budget.jsx', 'Snake.html']);
  });

  it('moves the focus to the search field after deleting the last matching canvas', async () => {
    const { user } = await start(THREE);
    await user.type(search(), 'snake');
    screen.getByTitle('Snake.html').focus();
    await user.keyboard('{Delete}{Delete}');
    await waitFor(() => expect(search()).toHaveFocus());
    expect(storedNames()).toEqual(['Budget.jsx', 'Pomodoro.jsx']);
  });
});

describe('keyboard and card actions', () => {
  it('arrows wrap round, Home and End jump, in the shown order', async () => {
    const { user } = await start(THREE);
    // Grouped: Finance (1), Productivity (2), Uncategorized (3).
    screen.getByTitle('Snake.html').focus();
    await user.keyboard('{ArrowDown}');
    expect(screen.getByTitle('Budget.jsx')).toHaveFocus();
    await user.keyboard('{ArrowUp}');
    expect(screen.getByTitle('Snake.html')).toHaveFocus();
    await user.keyboard('{Home}');
    expect(screen.getByTitle('Budget.jsx')).toHaveFocus();
    within(card('1')).getByRole('combobox', { name: 'Category for Budget.jsx' }).focus();
    await user.keyboard('{End}');
    expect(screen.getByTitle('Snake.html')).toHaveFocus();
    expect(screen.getByTestId('canvas-card-1').querySelector('select')).toHaveValue('cat-finance');
  });

  it('skips the cards of a collapsed group', async () => {
    const { user } = await start(THREE);
    const productivity = screen.getAllByRole('button', { expanded: true }).find((b) => b.textContent?.includes('Productivity'))!;
    await user.click(productivity);
    expect(productivity).toHaveAttribute('aria-expanded', 'false');
    expect(shownIds()).toEqual(['1', '3']);
    screen.getByTitle('Budget.jsx').focus();
    await user.keyboard('{ArrowDown}');
    expect(screen.getByTitle('Snake.html')).toHaveFocus();
  });

  it('F2 renames; Budget.jsx to Plan stores Plan; Esc keeps the name; leaving the field commits', async () => {
    const { user } = await start(THREE);
    screen.getByTitle('Budget.jsx').focus();
    await user.keyboard('{F2}');
    const field = screen.getByRole('textbox', { name: 'Rename Budget.jsx' });
    expect(field).toHaveFocus();
    expect(field).toHaveValue('Budget.jsx');
    await user.clear(field);
    await user.type(field, ' Plan {Enter}');
    expect(storedNames()[0]).toBe('Plan');

    await user.dblClick(screen.getByTitle('Plan'));
    await user.type(screen.getByRole('textbox', { name: 'Rename Plan' }), 'X{Escape}');
    expect(storedNames()[0]).toBe('Plan');

    await user.click(within(card('1')).getByRole('button', { name: 'Rename' }));
    await user.type(screen.getByRole('textbox', { name: 'Rename Plan' }), '2{ArrowDown}');
    expect(storedNames()[0]).toBe('Plan2');
    expect(screen.getByTitle('Pomodoro.jsx')).toHaveFocus();
  });

  it('duplicates with an announcement; exports and announces only when a file was written', async () => {
    const { user, shell } = await start(THREE);
    await user.click(within(card('2')).getByRole('button', { name: 'Duplicate' }));
    expect(storedNames()).toEqual(['Pomodoro Copy.jsx', 'Budget.jsx', 'Pomodoro.jsx', 'Snake.html']);
    expect(announcement()).toBe('Duplicated Pomodoro.jsx');
    act(() => vi.advanceTimersByTime(4000));

    await user.click(screen.getByRole('button', { name: 'Export Snake.html to file' }));
    await act(async () => undefined);
    expect(announcement()).toBe('');
    shell.dialogs.save.push('/home/me/Documents/Snake.html');
    await user.click(screen.getByRole('button', { name: 'Export Snake.html to file' }));
    await waitFor(() => expect(announcement()).toBe('Exported Snake.html'));
    expect(shell.readFile('/home/me/Documents/Snake.html')).toBe('<canvas>');
  });
});

describe('categories', () => {
  it('a new category is offered in the menus at once and shows as a group once it holds a canvas', async () => {
    const { user } = await start(THREE);
    await user.click(screen.getByRole('button', { name: '+ New category' }));
    const field = screen.getByRole('textbox', { name: 'New category name' });
    expect(field).toHaveFocus();
    await user.type(field, '  Travel {Enter}');
    expect(announcement()).toBe('Added category Travel');
    expect(screen.getByRole('button', { name: '+ New category' })).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Rename Travel' })).toBeNull();
    const menu = screen.getByRole('combobox', { name: 'Category for Snake.html' });
    const travel = within(menu).getByRole('option', { name: 'Travel' }) as HTMLOptionElement;
    await user.selectOptions(menu, travel);
    expect(screen.getByRole('button', { name: 'Rename Travel' })).toBeInTheDocument();
  });

  it('renames, recolours and deletes a category', async () => {
    const { user } = await start(THREE);
    await user.click(screen.getByRole('button', { name: 'Rename Finance' }));
    await user.type(screen.getByRole('textbox', { name: 'Rename Finance' }), ' Money{Enter}');
    expect(screen.getByRole('button', { name: 'Rename Finance Money' })).toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Recolour Finance Money' }));
    const row = screen.getByRole('group', { name: 'Colour for Finance Money' });
    expect(within(row).getAllByRole('button').map((b) => b.getAttribute('aria-label'))).toEqual(
      ['blush', 'sand', 'sage', 'sky', 'lilac', 'rose'].map((t) => `Set Finance Money colour to ${t}`),
    );
    await user.click(within(row).getByRole('button', { name: 'Set Finance Money colour to sky' }));
    expect(screen.queryByRole('group', { name: /Colour for/ })).toBeNull();

    await user.click(screen.getByRole('button', { name: 'Delete category Finance Money' }));
    expect(announcement()).toBe('Deleted category Finance Money');
    expect(screen.getByRole('combobox', { name: 'Category for Budget.jsx' })).toHaveValue('');
  });
});

describe('collapse', () => {
  it('collapses to the count, stores the flag and starts collapsed after a reload', async () => {
    const { user, unmount } = await start(THREE);
    await user.click(screen.getByRole('button', { name: 'Collapse canvas sidebar' }));
    const expand = screen.getByRole('button', { name: 'Expand canvas sidebar' });
    expect(expand).toHaveAttribute('aria-expanded', 'false');
    expect(expand).toHaveTextContent('3');
    expect(localStorage.getItem(SIDEBAR_COLLAPSED_KEY)).toBe('1');
    unmount();
    mounted = await mountShell();
    expect(screen.getByRole('button', { name: 'Expand canvas sidebar' })).toBeInTheDocument();
    await mounted.user.click(screen.getByRole('button', { name: 'Expand canvas sidebar' }));
    expect(localStorage.getItem(SIDEBAR_COLLAPSED_KEY)).toBe('0');
    expect(search()).toBeInTheDocument();
  });
});
