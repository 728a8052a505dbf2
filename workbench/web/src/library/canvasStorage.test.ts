import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import storedV2 from './fixtures/tovik_canvases_v2.json';
import { createCanvasRecord } from './canvasRecord';
import { withStorageDisabled } from '../testing/disabledStorage';
import {
  CANVAS_LIST_CORRUPT_KEY,
  CANVAS_LIST_KEY,
  EDITOR_DRAFT_KEY,
  clearEditorDraft,
  loadCanvasList,
  loadEditorDraft,
  saveCanvasList,
  saveEditorDraft,
} from './canvasStorage';

const PARSE_MESSAGE = 'Local storage parse error; preserved a backup at ';
let consoleError: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  localStorage.clear();
  consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
});

/** Makes the localStorage getter itself throw, as it does where storage is disabled. */
describe('loadCanvasList of the stored v2 format', () => {
  it('reads the fixture in order, without the project-folder fields', () => {
    localStorage.setItem(CANVAS_LIST_KEY, JSON.stringify(storedV2));
    const list = loadCanvasList();
    expect(list.map((r) => r.id)).toEqual(['1734260000000', '1734270000000']);
    expect(list[0]).toEqual(storedV2[0]);
    expect(list[1]).not.toHaveProperty('category');
    expect(list[1]).not.toHaveProperty('_file');
    expect(localStorage.getItem(CANVAS_LIST_CORRUPT_KEY)).toBeNull();
    expect(consoleError).not.toHaveBeenCalled();
  });

  it.each([
    ['absent', null],
    ['empty text', ''],
    ['empty array', '[]'],
  ])('%s gives the empty list and sets nothing aside', (_why, raw) => {
    if (raw !== null) localStorage.setItem(CANVAS_LIST_KEY, raw);
    expect(loadCanvasList()).toEqual([]);
    expect(localStorage.getItem(CANVAS_LIST_CORRUPT_KEY)).toBeNull();
    expect(consoleError).not.toHaveBeenCalled();
  });

  it.each(['{}', '"text"', '42', 'null', '{"0":{"id":"1"}}'])('valid JSON that is no array (%s) is set aside without a message', (raw) => {
    localStorage.setItem(CANVAS_LIST_KEY, raw);
    expect(loadCanvasList()).toEqual([]);
    expect(localStorage.getItem(CANVAS_LIST_CORRUPT_KEY)).toBe(raw);
    expect(consoleError).not.toHaveBeenCalled();
  });

  it.each(['[{"id":"1",', 'not json', '\u0000'])('text that is not JSON (%j) is set aside with the message', (raw) => {
    localStorage.setItem(CANVAS_LIST_KEY, raw);
    expect(loadCanvasList()).toEqual([]);
    expect(localStorage.getItem(CANVAS_LIST_CORRUPT_KEY)).toBe(raw);
    expect(consoleError).toHaveBeenCalledWith(PARSE_MESSAGE + CANVAS_LIST_CORRUPT_KEY, expect.any(SyntaxError));
  });

  it('keeps readable elements and sets the text aside when some cannot be read', () => {
    const raw = JSON.stringify([storedV2[0], null, 7, storedV2[1]]);
    localStorage.setItem(CANVAS_LIST_KEY, raw);
    expect(loadCanvasList().map((r) => r.id)).toEqual(['1734260000000', '1734270000000']);
    expect(localStorage.getItem(CANVAS_LIST_CORRUPT_KEY)).toBe(raw);
    expect(consoleError).toHaveBeenCalledTimes(1);
    expect(consoleError).toHaveBeenCalledWith(PARSE_MESSAGE + CANVAS_LIST_CORRUPT_KEY, expect.any(TypeError));
  });

  it('never overwrites an earlier set-aside copy', () => {
    localStorage.setItem(CANVAS_LIST_CORRUPT_KEY, 'first');
    localStorage.setItem(CANVAS_LIST_KEY, 'second');
    loadCanvasList();
    localStorage.setItem(CANVAS_LIST_KEY, 'third');
    loadCanvasList();
    expect(localStorage.getItem(CANVAS_LIST_CORRUPT_KEY)).toBe('first');
    expect(localStorage.getItem(`${CANVAS_LIST_CORRUPT_KEY}_2`)).toBe('second');
    expect(localStorage.getItem(`${CANVAS_LIST_CORRUPT_KEY}_3`)).toBe('third');
    expect(consoleError).toHaveBeenLastCalledWith(`${PARSE_MESSAGE}${CANVAS_LIST_CORRUPT_KEY}_3`, expect.any(SyntaxError));
  });

  it('does not set the same text aside twice', () => {
    localStorage.setItem(CANVAS_LIST_KEY, 'broken');
    loadCanvasList();
    loadCanvasList();
    expect(localStorage.getItem(CANVAS_LIST_CORRUPT_KEY)).toBe('broken');
    expect(localStorage.getItem(`${CANVAS_LIST_CORRUPT_KEY}_2`)).toBeNull();
  });

  it('gives id-less records distinct ids that collide with no stored one', () => {
    vi.spyOn(Math, 'random').mockReturnValue(0.5); // every fresh id would be "1000-i"
    vi.spyOn(Date, 'now').mockReturnValue(1000);
    localStorage.setItem(CANVAS_LIST_KEY, JSON.stringify([{ name: 'a' }, { name: 'b' }, { id: '1000-i' }]));
    const ids = loadCanvasList().map((r) => r.id);
    expect(new Set(ids).size).toBe(3);
    expect(ids[2]).toBe('1000-i');
    expect(ids[0]).toMatch(/^1000-i-\d+$/);
  });

  it('ignores a refused set-aside copy and still starts empty', () => {
    localStorage.setItem(CANVAS_LIST_KEY, 'broken');
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    expect(loadCanvasList()).toEqual([]);
    expect(consoleError).toHaveBeenCalledWith(expect.stringContaining('could not be preserved'), expect.any(SyntaxError));
  });

  it('starts empty when storage is disabled', () => {
    withStorageDisabled(() => expect(loadCanvasList()).toEqual([]));
  });
});

describe('saveCanvasList', () => {
  it('writes the list without indentation, fields in record order, and reads back equal', () => {
    vi.spyOn(Date, 'now').mockReturnValue(Date.UTC(2026, 0, 1));
    const list = [createCanvasRecord('a.jsx', 'A', { source: 'paste' })];
    saveCanvasList(list);
    const raw = localStorage.getItem(CANVAS_LIST_KEY)!;
    expect(raw).toBe(
      '[{"id":"1767225600000","name":"a.jsx","code":"A","createdAt":"2026-01-01T00:00:00.000Z","updatedAt":"2026-01-01T00:00:00.000Z",' +
        '"source":"paste","packaging":{"appName":"a","windowTitle":"a","bundleId":"com.brevaneworks.a","iconPath":null},"categoryId":null}]',
    );
    expect(loadCanvasList()).toEqual(list);
  });

  it('lets a refused write reach the caller', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    expect(() => saveCanvasList([])).toThrow('full');
  });
});

describe('saveCanvasList of a list that cannot fit', () => {
  const list = (codeLength: number) => [createCanvasRecord('a', 'x'.repeat(codeLength))];

  it('refuses a list above the quota without serialising it, and after a quota refusal every list as long', async () => {
    vi.resetModules();
    const storage = await import('./canvasStorage');
    const stringify = vi.spyOn(JSON, 'stringify');
    expect(() => storage.saveCanvasList(list(storage.LOCAL_STORAGE_QUOTA_BYTES + 1))).toThrow(storage.LIST_TOO_LARGE_MESSAGE);
    expect(stringify).not.toHaveBeenCalled();
    stringify.mockRestore();

    const setItem = vi.spyOn(Storage.prototype, 'setItem').mockImplementationOnce(() => {
      throw new DOMException('quota', 'QuotaExceededError');
    });
    expect(() => storage.saveCanvasList(list(1000))).toThrow('quota');
    expect(() => storage.saveCanvasList(list(2000))).toThrow(storage.LIST_TOO_LARGE_MESSAGE);
    expect(setItem).toHaveBeenCalledTimes(1);
    storage.saveCanvasList(list(10));
    expect(JSON.parse(localStorage.getItem(CANVAS_LIST_KEY)!)[0].code).toBe('x'.repeat(10));
  });
});

describe('editor draft', () => {
  it('stores a non-empty draft and removes the key for an empty one', () => {
    saveEditorDraft('const x = 1;');
    expect(localStorage.getItem(EDITOR_DRAFT_KEY)).toBe('const x = 1;');
    expect(loadEditorDraft()).toBe('const x = 1;');
    saveEditorDraft('');
    expect(localStorage.getItem(EDITOR_DRAFT_KEY)).toBeNull();
    expect(loadEditorDraft()).toBe('');
  });

  it('keeps a draft of blanks as typed', () => {
    saveEditorDraft('  ');
    expect(loadEditorDraft()).toBe('  ');
  });

  it('clears the draft', () => {
    saveEditorDraft('x');
    clearEditorDraft();
    expect(localStorage.getItem(EDITOR_DRAFT_KEY)).toBeNull();
  });

  it('ignores storage failures and reads no draft', () => {
    withStorageDisabled(() => {
      expect(loadEditorDraft()).toBe('');
      expect(() => saveEditorDraft('x')).not.toThrow();
      expect(() => clearEditorDraft()).not.toThrow();
    });
  });
});
