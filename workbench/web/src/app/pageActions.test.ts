import { describe, expect, it, vi } from 'vitest';
import { PAGE_ACTIONS, actionForKey, isTextField, pageAction, runPageAction, type PageActionContext, type PageActionHandlers } from './pageActions';

const NO_PINS = Array<string | null>(10).fill(null);
const IDLE: PageActionContext = { editing: false, hasActive: false, canExport: false, building: false, quickLaunch: NO_PINS };
const SHOWING: PageActionContext = { ...IDLE, hasActive: true, canExport: true };
const EDITING: PageActionContext = { ...IDLE, editing: true };
// A guest preview with an empty library: nothing active, but a canvas to print and export.
const GUEST: PageActionContext = { ...IDLE, canExport: true };
const BUILDING: PageActionContext = { ...SHOWING, building: true };
// Slot 1 and the tenth slot hold canvases.
const PINNED: PageActionContext = { ...SHOWING, quickLaunch: ['a', null, null, null, null, null, null, null, null, 'j'] };

describe('the table', () => {
  it('has one row per id, and every shortcut is written out', () => {
    expect(new Set(PAGE_ACTIONS.map((a) => a.id)).size).toBe(PAGE_ACTIONS.length);
    for (const action of PAGE_ACTIONS) if (action.shortcut) expect(action.shortcut.text).toMatch(/^(Ctrl\+|Esc$)/);
  });

  it.each([
    ['load', [true, true, false]],
    ['new', [true, true, false]],
    ['edit', [false, true, false]],
    ['paste', [true, false, false, true]],
    ['share', [false, true, false, false]],
    ['print', [false, true, false, true]],
    ['exportPng', [false, true, false, true]],
    ['exportPdf', [false, true, false, true]],
    ['open', [true, false, false, true]],
    ['build', [false, true, false, false]],
  ] as const)('%s is enabled idle / over a canvas / while editing / over a guest preview: %j', (id, expected) => {
    const action = pageAction(id);
    expect([IDLE, SHOWING, EDITING, GUEST].map((context) => action.enabled(context)).slice(0, expected.length)).toEqual(expected);
  });
});

describe('keys', () => {
  const key = (over: Partial<KeyboardEvent> & { target?: EventTarget | null }) =>
    ({ key: 'v', ctrlKey: true, metaKey: false, altKey: false, shiftKey: false, target: document.body, ...over }) as KeyboardEvent;

  it.each([
    ['Ctrl+V', key({}), IDLE, 'paste'],
    ['Cmd+V', key({ ctrlKey: false, metaKey: true }), IDLE, 'paste'],
    ['Ctrl+Shift+V', key({ shiftKey: true }), IDLE, 'paste'],
    ['Ctrl+O', key({ key: 'o' }), IDLE, 'open'],
    ['Ctrl+O over a canvas', key({ key: 'O' }), SHOWING, null],
    ['Ctrl+B', key({ key: 'b' }), SHOWING, 'build'],
    ['Ctrl+Shift+B', key({ key: 'B', shiftKey: true }), SHOWING, 'build'],
    ['Ctrl+B with nothing shown', key({ key: 'b' }), IDLE, null],
    ['Ctrl+B during a build', key({ key: 'b' }), BUILDING, null],
    ['Ctrl+B in a text field', key({ key: 'b', target: document.createElement('input') }), SHOWING, null],
    ['Esc during a build', key({ key: 'Escape', ctrlKey: false }), BUILDING, 'cancelBuild'],
    ['Esc in a text field during a build', key({ key: 'Escape', ctrlKey: false, target: document.createElement('textarea') }), BUILDING, null],
    ['Esc without a build', key({ key: 'Escape', ctrlKey: false }), SHOWING, null],
    ['Ctrl+1 with slot 1 pinned', key({ key: '1' }), PINNED, 'launch1'],
    ['Cmd+0 launches the tenth slot', key({ key: '0', ctrlKey: false, metaKey: true }), PINNED, 'launch0'],
    ['Ctrl+4 with slot 4 empty', key({ key: '4' }), PINNED, null],
    ['Ctrl+Shift+1', key({ key: '1', shiftKey: true }), PINNED, null],
    ['Ctrl+Alt+1', key({ key: '1', altKey: true }), PINNED, null],
    ['Ctrl+1 in the search field', key({ key: '1', target: document.createElement('input') }), PINNED, null],
    ['Ctrl+1 while editing', key({ key: '1' }), { ...PINNED, editing: true }, null],
    ['Ctrl+Alt+V', key({ altKey: true }), IDLE, null],
    ['V alone', key({ ctrlKey: false }), IDLE, null],
    ['Ctrl+V over a canvas', key({}), SHOWING, null],
    ['Ctrl+V while editing', key({}), EDITING, null],
  ])('%s gives %s', (_label, event, context, expected) => {
    expect(actionForKey(event, context)?.id ?? null).toBe(expected);
  });

  it('leaves a text field its own keys', () => {
    const field = document.createElement('input');
    expect(actionForKey(key({ target: field }), IDLE)).toBeNull();
  });
});

describe('running', () => {
  const handlers = (): PageActionHandlers => Object.fromEntries(PAGE_ACTIONS.map((a) => [a.id, vi.fn()])) as unknown as PageActionHandlers;

  it('runs an enabled action and refuses a disabled one', () => {
    const on = handlers();
    const track = vi.fn();
    expect(runPageAction(pageAction('edit'), 'button', SHOWING, on, track)).toBe(true);
    expect(runPageAction(pageAction('edit'), 'button', IDLE, on, track)).toBe(false);
    expect(on.edit).toHaveBeenCalledTimes(1);
  });

  it('sends the event only from the roads its row names', () => {
    const on = handlers();
    const track = vi.fn();
    const action = { ...pageAction('new'), event: { name: 'share_opened' as const, from: ['button'] as const } };
    runPageAction(action, 'shortcut', IDLE, on, track);
    expect(track).not.toHaveBeenCalled();
    runPageAction(action, 'button', IDLE, on, track);
    expect(track).toHaveBeenCalledWith('share_opened');
    expect(on.new).toHaveBeenCalledTimes(2);
  });
});

describe('text fields for the paste key', () => {
  it.each([
    ['<input>', true],
    ['<input type="search">', true],
    ['<input type="checkbox">', false],
    ['<textarea></textarea>', true],
    ['<select></select>', true],
    ['<button></button>', false],
    ['<div contenteditable="true"></div>', true],
  ])('%s', (html, expected) => {
    const host = document.createElement('div');
    host.innerHTML = html;
    document.body.append(host);
    const element = host.firstElementChild!;
    // jsdom does not compute isContentEditable.
    if (element.getAttribute('contenteditable')) Object.defineProperty(element, 'isContentEditable', { value: true });
    expect(isTextField(element)).toBe(expected);
    host.remove();
  });
});
