import { beforeEach, describe, expect, it, vi } from 'vitest';
import { trackEvent } from '../analytics/analytics';
import { DEFAULT_CATEGORIES } from '../library/categories';
import { defaultPackaging } from '../packaging/packagingSettings';
import { testRecord } from '../testing/canvasRecords';
import { createWorkspaceModel, type WorkspaceModel, type WorkspaceState } from './workspaceModel';

vi.mock('../analytics/analytics', () => ({ trackEvent: vi.fn() }));
const track = vi.mocked(trackEvent);

beforeEach(() => track.mockClear());

const prepared = (code: string) => `/*prepared*/${code}`;

type Workspace = () => WorkspaceModel & WorkspaceState;

/** A model over an empty library with the default categories, read as state plus operations. */
function workspace(ensureImports: (code: string) => string = prepared, draft = ''): Workspace {
  const model = createWorkspaceModel({ canvases: [], categories: [...DEFAULT_CATEGORIES], draft }, { ensureImports: () => ensureImports });
  return () => ({ ...model, ...model.getState() });
}

function newCanvas(s: Workspace, code: string, name = 'x', category: string | null = null) {
  s().startNewFile(code);
  s().saveNewFile(name, category);
  return s().canvases[s().canvases.length - 1];
}


function events(name: string) {
  return track.mock.calls.filter(([event]) => event === name).map(([, props]) => props);
}

describe('editor', () => {
  it('saves a new canvas: named, prepared, appended, active, editor closed, with its event', () => {
    const s = workspace();
    s().startNewFile('export default () => null;');
    expect(s()).toMatchObject({ isEditing: true, activeFile: null });
    expect(events('canvas_paste_started')).toEqual([{ has_initial_code: true }]);

    s().saveNewFile('  Budget ', 'cat-finance');
    const saved = s().canvases[0];
    expect(saved).toMatchObject({ name: 'Budget.jsx', code: prepared('export default () => null;'), source: 'paste', categoryId: 'cat-finance' });
    expect(s()).toMatchObject({ isEditing: false, editCode: '', draftRestored: false });
    expect(s().activeFile).toBe(saved);
    expect(events('canvas_saved')).toEqual([{ source: 'paste', size: 'xs', total_canvases: 1, categorized: true }]);
  });

  it('leaves HTML unprepared', () => {
    const s = workspace();
    const saved = newCanvas(s, '<!doctype html><p>hi</p>', 'Page.html');
    expect(saved.code).toBe('<!doctype html><p>hi</p>');
    expect(saved.name).toBe('Page.html');
  });

  it.each(['export default () => null;', '<!doctype html><p>hi</p>'])('tells ahead the code a save stores for %s', (text) => {
    const s = workspace();
    const ahead = s().codeToSave(text);
    expect(s().canvases).toEqual([]);
    expect(newCanvas(s, text).code).toBe(ahead);
  });

  it('keeps the editor open and adds nothing for blank text', () => {
    const s = workspace();
    s().startNewFile('  \n\t');
    s().saveNewFile('x', null);
    expect(s().canvases).toEqual([]);
    expect(s().isEditing).toBe(true);
    expect(events('canvas_saved')).toEqual([]);
  });

  it('edits a canvas: code, name rule, category and source, with its event', () => {
    const s = workspace();
    const first = newCanvas(s, 'a', 'One.tsx', 'cat-fun');
    newCanvas(s, 'b', 'Two');
    s().startEditCanvas(first.id);
    expect(s()).toMatchObject({ isEditing: true, editCode: first.code });
    expect(s().activeFile?.id).toBe(first.id);
    s().setEditCode('edited');
    s().saveEditedCanvas(first.id, 'Renamed', '');
    expect(s().canvases[0]).toMatchObject({ name: 'Renamed.tsx', code: prepared('edited'), categoryId: null, source: 'paste' });
    expect(s().isEditing).toBe(false);
    expect(events('canvas_saved').at(-1)).toEqual({ source: 'edit', size: 'xs', total_canvases: 2, categorized: false });
  });

  it('cancelling a new canvas makes the first canvas active again', () => {
    const s = workspace();
    newCanvas(s, 'a', 'A');
    s().startNewFile();
    expect(events('canvas_paste_started').at(-1)).toEqual({ has_initial_code: false });
    s().cancelNewFile();
    expect(s().activeFile?.name).toBe('A.jsx');
  });
});

describe('library operations', () => {
  it('duplicates to the front and makes the copy active', () => {
    const s = workspace();
    const a = newCanvas(s, 'a', 'A');
    newCanvas(s, 'b', 'B');
    s().duplicateCanvas(a.id);
    expect(s().canvases.map((c) => c.name)).toEqual(['A Copy.jsx', 'A.jsx', 'B.jsx']);
    expect(s().activeFile?.name).toBe('A Copy.jsx');
    expect(new Set(s().canvases.map((c) => c.id)).size).toBe(3);
    expect(events('canvas_duplicated')).toEqual([{ total_canvases: 3 }]);
  });

  it('deletes: the next canvas becomes active, none after the last one', () => {
    const s = workspace();
    const a = newCanvas(s, 'a', 'A');
    const b = newCanvas(s, 'b', 'B');
    s().deleteCanvas(b.id);
    expect(s().activeFile?.id).toBe(a.id);
    s().deleteCanvas(a.id);
    expect(s().activeFile).toBeNull();
    expect(s().canvases).toEqual([]);
    expect(events('canvas_deleted')).toEqual([{ total_canvases: 1 }, { total_canvases: 0 }]);
  });

  it('renames with the trimmed name as typed; a blank name or unknown id changes nothing', () => {
    const s = workspace();
    const a = newCanvas(s, 'a', 'A');
    s().renameCanvas(a.id, '  Sales  ');
    expect(s().canvases[0].name).toBe('Sales');
    const before = s().canvases;
    s().renameCanvas(a.id, '   ');
    s().renameCanvas('nope', 'X');
    s().updatePackaging('nope', { appName: 'X' });
    s().assignCanvasCategory('nope', 'cat-fun');
    s().duplicateCanvas('nope');
    s().startEditCanvas('nope');
    expect(s().canvases).toBe(before);
    expect(events('canvas_renamed')).toHaveLength(1);
  });

  it('updates packaging fields and assigns categories', () => {
    const s = workspace();
    const a = newCanvas(s, 'a', 'A');
    s().updatePackaging(a.id, { appName: 'My App' });
    s().updatePackaging(a.id, { iconPath: '/home/me/i.png' });
    expect(s().canvases[0].packaging).toEqual({ ...defaultPackaging('A.jsx'), appName: 'My App', iconPath: '/home/me/i.png' });
    s().assignCanvasCategory(a.id, 'cat-fun');
    expect(s().canvases[0].categoryId).toBe('cat-fun');
    s().assignCanvasCategory(a.id, '');
    expect(s().canvases[0].categoryId).toBeNull();
  });

  it('category operations; deleting one uncategorises its canvases without touching updatedAt', () => {
    const s = workspace();
    const a = newCanvas(s, 'a', 'A', 'cat-fun');
    const added = s().addCategory('  ', 'teal');
    expect(added).toMatchObject({ name: 'New category', tint: 'blush' });
    s().renameCategory(added.id, 'Travel');
    s().recolorCategory(added.id, 'sky');
    expect(s().categories.at(-1)).toEqual({ id: added.id, name: 'Travel', tint: 'sky' });
    s().deleteCategory('cat-fun');
    expect(s().categories.some((c) => c.id === 'cat-fun')).toBe(false);
    expect(s().canvases[0]).toMatchObject({ categoryId: null, updatedAt: a.updatedAt });
  });
});

describe('the draft note', () => {
  const seeded = () => {
    const model = createWorkspaceModel(
      { canvases: [testRecord('1', 'A.jsx'), testRecord('2', 'B.jsx')], categories: [...DEFAULT_CATEGORIES], draft: 'draft text' },
      { ensureImports: () => prepared },
    );
    return () => ({ ...model, ...model.getState() });
  };

  it.each([
    ['selecting a canvas', (s: Workspace) => s().selectCanvas('2')],
    ['duplicating a canvas', (s: Workspace) => s().duplicateCanvas('2')],
    ['deleting a canvas', (s: Workspace) => s().deleteCanvas('2')],
    ['cancelling', (s: Workspace) => s().cancelNewFile()],
  ])('%s closes the editor and ends the note, so New opens without it', (_label, close) => {
    const s = seeded();
    expect(s()).toMatchObject({ isEditing: true, editCode: 'draft text', draftRestored: true });
    close(s);
    expect(s()).toMatchObject({ isEditing: false, editCode: '', draftRestored: false });
    s().startNewFile();
    expect(s()).toMatchObject({ isEditing: true, editCode: '', draftRestored: false });
  });
});

describe('imports', () => {
  it('files an import under a category of the same name in another case, resetting the icon path', () => {
    const s = workspace();
    const made = s().importSharedCanvas({
      name: 'Shared.jsx',
      code: 'x',
      packaging: { appName: 'S', windowTitle: 'S', bundleId: 'com.a.s', iconPath: 'C:\\sender\\icon.png' },
      category: { name: ' FINANCE', tint: 'rose' },
    });
    expect(made).toMatchObject({ name: 'Shared.jsx', code: prepared('x'), source: 'import', categoryId: 'cat-finance' });
    expect(made.packaging).toEqual({ appName: 'S', windowTitle: 'S', bundleId: 'com.a.s', iconPath: null });
    expect(s().activeFile?.id).toBe(made.id);
    expect(s().categories).toHaveLength(6);
  });

  it('creates an unknown category once for two imports in a row', () => {
    const s = workspace();
    const shared = { name: 'S', code: 'x', packaging: defaultPackaging('S'), category: { name: 'Travel', tint: 'sky' } };
    s().importSharedCanvas(shared);
    s().importSharedCanvas(shared);
    const travel = s().categories.filter((c) => c.name === 'Travel');
    expect(travel).toEqual([expect.objectContaining({ tint: 'sky' })]);
    expect(s().canvases.map((c) => c.categoryId)).toEqual([travel[0].id, travel[0].id]);
    expect(new Set(s().canvases.map((c) => c.id)).size).toBe(2);
  });
});

