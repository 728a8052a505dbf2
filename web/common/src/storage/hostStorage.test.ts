import { describe, expect, it } from 'vitest';
import { JSDOM } from 'jsdom';
import { IDBFactory } from 'fake-indexeddb';
import { STORAGE_NOT_SHOWN_TEXT, STORAGE_TIMEOUT_TEXT, type HostToFrameMessage } from '../frame/protocol';
import { canvasStoragePrefix, hostBackedShimMarkup, hostBackedShimSource, installHostBackedStorage, type HostBackedStorageConfig } from './index';
import { createStorageHost, type StorageHost } from './storageHost';
import { forgetSeenWrites, overlayWrites, recordWrite, type WriteLog } from './writeLog';

type Win = Window & typeof globalThis;
const ORIGIN = 'quillo://canvas';

function jsdomWindow(url: string): Win {
  return new JSDOM('<!doctype html><p>x</p>', { url, runScripts: 'outside-only' }).window as unknown as Win;
}

/**
 * A workbench page (its own local storage and IndexedDB) hosting one frame window after the
 * other. The frame side runs the installer from its source text, as the nested document does;
 * messages are structured-cloned in both directions as the browser does.
 */
function workbench(options: { localStorage?: Storage } = {}) {
  const page = jsdomWindow('https://app.test/index.html');
  const idb = new IDBFactory();
  let frame: Win | null = null;
  let frameOrigin = ORIGIN;
  const warnings: unknown[] = [];
  const host: StorageHost = createStorageHost({
    frameWindow: () => frame,
    targetOrigin: () => ORIGIN,
    localStorage: options.localStorage ?? page.localStorage,
    indexedDB: idb,
    warn: (message) => warnings.push(message),
  });

  /** A new frame page (a new frame element) whose storage messages reach the host. */
  const loadFrame = (): Win => {
    const win = jsdomWindow('https://canvas.test/canvas-runtime/index.html');
    win.postMessage = ((data: HostToFrameMessage) => {
      const copy = structuredClone(data);
      setTimeout(() => win.dispatchEvent(new win.MessageEvent('message', { data: copy, source: win.parent })));
    }) as Win['postMessage'];
    (win as unknown as { toHost(m: unknown): void }).toHost = (m: unknown) => {
      const data = structuredClone(m);
      host.handleMessage(new MessageEvent('message', { data, source: win, origin: frameOrigin }));
    };
    frame = win;
    host.pageLoaded();
    return win;
  };

  /** Renders `storageKey` in the current frame: snapshot, install, confirmation. */
  const render = (win: Win, storageKey: string, timeoutMs?: number) => {
    const sent: HostToFrameMessage[] = [];
    const post = win.postMessage;
    win.postMessage = ((m: HostToFrameMessage) => sent.push(structuredClone(m))) as Win['postMessage'];
    host.beforeRender(storageKey);
    win.postMessage = post;
    const snapshot = sent[0] as Extract<HostToFrameMessage, { type: 'storageSnapshot' }>;
    const config: HostBackedStorageConfig = { prefix: canvasStoragePrefix(snapshot.storageKey), namespace: snapshot.storageKey, items: snapshot.items, timeoutMs };
    win.eval(`(${installHostBackedStorage.toString()})(${JSON.stringify(config)}, function (m) { m.epoch = ${snapshot.epoch}; window.toHost(m); });`);
    (win as unknown as { toHost(m: unknown): void }).toHost({ type: 'storageBound', epoch: snapshot.epoch });
    return snapshot;
  };

  return {
    page,
    idb,
    warnings,
    host,
    loadFrame,
    render,
    setFrameOrigin: (origin: string) => {
      frameOrigin = origin;
    },
  };
}

const kv = (win: Win) => win.quilloDesk!.storage!;

describe('host-kept canvas storage', () => {
  it('keeps local storage and key-value data in the workbench page across frame reloads', async () => {
    const wb = workbench();
    let frame = wb.loadFrame();
    wb.render(frame, 'c1');
    frame.localStorage.setItem('note', 'hello');
    frame.localStorage.setItem('n', 5 as unknown as string);
    await expect(kv(frame).set('profile', { name: 'Ada', tags: ['x'] })).resolves.toBe(true);

    expect(wb.page.localStorage.getItem('__cv__:c1:note')).toBe('hello');
    expect(wb.page.localStorage.getItem('__cv__:c1:n')).toBe('5');

    frame = wb.loadFrame();
    const snapshot = wb.render(frame, 'c1');
    expect(snapshot.items).toEqual([
      ['note', 'hello'],
      ['n', '5'],
    ]);
    expect(frame.localStorage.getItem('note')).toBe('hello');
    expect(frame.localStorage.length).toBe(2);
    expect(frame.localStorage.key(1)).toBe('n');
    const back = await kv(frame).get('profile');
    expect(back).toEqual({ name: 'Ada', tags: ['x'] });
    await expect(kv(frame).get('absent')).resolves.toBeUndefined();
    await expect(kv(frame).remove('absent')).resolves.toBe(true);

    // The workbench's own database, with the canvas's usual name.
    const names = (await wb.idb.databases()).map((d) => [d.name, d.version]);
    expect(names).toEqual([['quillodesk:c1', 1]]);
  });

  it('answers keys, values and getAll in key order, "__proto__" as a plain member', async () => {
    const wb = workbench();
    const frame = wb.loadFrame();
    wb.render(frame, 'kv');
    await kv(frame).set('b', 2);
    await kv(frame).set('__proto__', 'plain');
    await kv(frame).set(3, 'three');
    await expect(kv(frame).keys()).resolves.toEqual([3, '__proto__', 'b']);
    await expect(kv(frame).values()).resolves.toEqual(['three', 'plain', 2]);
    const all = await kv(frame).getAll();
    expect(Object.keys(all)).toEqual(['3', '__proto__', 'b']);
    expect(Object.getPrototypeOf(all)).toBe((frame as unknown as { Object: ObjectConstructor }).Object.prototype);
    await expect(kv(frame).clear()).resolves.toBe(true);
    await expect(kv(frame).keys()).resolves.toEqual([]);
  });

  it('rejects with the database error, and with DataCloneError for a value that cannot be sent', async () => {
    const wb = workbench();
    const frame = wb.loadFrame();
    wb.render(frame, 'bad');
    await expect(kv(frame).set({} as IDBValidKey, 1)).rejects.toMatchObject({ name: 'DataError' });
    await expect(kv(frame).set('fn', () => 1)).rejects.toMatchObject({ name: 'DataCloneError' });
  });

  it('never lets two canvases see each other, nor a frame reach a key it claims', async () => {
    const wb = workbench();
    wb.page.localStorage.setItem('tovik_canvases_v2', '[]');
    const a = wb.loadFrame();
    const snapA = wb.render(a, 'A');
    a.localStorage.setItem('score', '1');
    await kv(a).set('k', 'a');

    const b = wb.loadFrame();
    const snapB = wb.render(b, 'B');
    expect(snapB.items).toEqual([]);
    expect(b.localStorage.getItem('score')).toBeNull();
    await expect(kv(b).get('k')).resolves.toBeUndefined();
    b.localStorage.setItem('score', '2');

    // Frame B names canvas A and A's epoch: neither reaches A's data.
    const toHost = (b as unknown as { toHost(m: unknown): void }).toHost;
    toHost({ type: 'storageWrite', epoch: snapA.epoch, seq: 99, op: 'set', name: 'score', value: 'stolen', storageKey: 'A' });
    toHost({ type: 'storageWrite', epoch: snapB.epoch, seq: 100, op: 'set', name: 'x', value: 'y', storageKey: 'A', prefix: '__cv__:A:' });
    const answer = new Promise((resolve) => {
      b.addEventListener('message', (e) => resolve(e.data));
    });
    toHost({ type: 'storageRequest', id: 'probe', epoch: snapA.epoch, op: 'get', key: 'k' });
    await expect(answer).resolves.toMatchObject({ id: 'probe', ok: false, error: { name: 'InvalidStateError', message: STORAGE_NOT_SHOWN_TEXT } });

    expect(wb.page.localStorage.getItem('__cv__:A:score')).toBe('1');
    expect(wb.page.localStorage.getItem('__cv__:B:score')).toBe('2');
    expect(wb.page.localStorage.getItem('__cv__:B:x')).toBe('y');
    expect(wb.page.localStorage.getItem('__cv__:A:x')).toBeNull();
    expect(wb.page.localStorage.getItem('tovik_canvases_v2')).toBe('[]');
  });

  it('clears only the canvas keys of the workbench page', () => {
    const wb = workbench();
    wb.page.localStorage.setItem('tovik_canvases_v2', '[]');
    wb.page.localStorage.setItem('__cv__:other:k', 'theirs');
    const frame = wb.loadFrame();
    wb.render(frame, 'mine');
    frame.localStorage.setItem('a', '1');
    frame.localStorage.setItem('b', '2');
    frame.localStorage.removeItem('a');
    expect(wb.page.localStorage.getItem('__cv__:mine:a')).toBeNull();
    frame.localStorage.clear();
    expect(frame.localStorage.length).toBe(0);
    expect(wb.page.localStorage.length).toBe(2);
    expect(wb.page.localStorage.getItem('__cv__:other:k')).toBe('theirs');
  });

  it('takes writes of the previous render until the frame confirms the next, then reads only the current one', async () => {
    const wb = workbench();
    const frame = wb.loadFrame();
    const first = wb.render(frame, 'A');
    const toHost = (frame as unknown as { toHost(m: unknown): void }).toHost;
    // The host moves on to B; a write of A that was under way still lands in A.
    const sent: HostToFrameMessage[] = [];
    const post = frame.postMessage;
    frame.postMessage = ((m: HostToFrameMessage) => sent.push(m)) as Win['postMessage'];
    wb.host.beforeRender('B');
    toHost({ type: 'storageWrite', epoch: first.epoch, seq: 1, op: 'set', name: 'late', value: 'kept' });
    const second = sent[0] as Extract<HostToFrameMessage, { type: 'storageSnapshot' }>;
    toHost({ type: 'storageBound', epoch: second.epoch });
    toHost({ type: 'storageWrite', epoch: first.epoch, seq: 2, op: 'set', name: 'after', value: 'dropped' });
    frame.postMessage = post;
    expect(wb.page.localStorage.getItem('__cv__:A:late')).toBe('kept');
    expect(wb.page.localStorage.getItem('__cv__:A:after')).toBeNull();
    // The next snapshot tells which writes the host has seen.
    const third = wb.render(frame, 'A');
    expect(third.seq).toBe(2);
    expect(third.items).toEqual([['late', 'kept']]);
  });

  it('ignores messages of other windows and of a frame that left the canvas origin', () => {
    const wb = workbench();
    const frame = wb.loadFrame();
    const snap = wb.render(frame, 'c');
    const other = jsdomWindow('https://canvas.test/other.html');
    const write = { type: 'storageWrite', epoch: snap.epoch, seq: 1, op: 'set', name: 'k', value: 'v' };
    expect(wb.host.handleMessage(new MessageEvent('message', { data: write, source: other, origin: ORIGIN }))).toBe(false);
    wb.setFrameOrigin('https://elsewhere.test');
    (frame as unknown as { toHost(m: unknown): void }).toHost(write);
    expect(wb.page.localStorage.getItem('__cv__:c:k')).toBeNull();
    // Not a storage message: left to the caller.
    expect(wb.host.handleMessage(new MessageEvent('message', { data: { type: 'rendered' }, source: frame, origin: ORIGIN }))).toBe(false);
  });

  it('rejects a key-value call with a clear text when no answer comes', async () => {
    const wb = workbench();
    const frame = wb.loadFrame();
    wb.render(frame, 'slow', 30);
    frame.postMessage = (() => {}) as Win['postMessage']; // the host's answers are lost
    await expect(kv(frame).get('k')).rejects.toThrow(STORAGE_TIMEOUT_TEXT);
  });

  it('reports a write the workbench storage refuses, and goes on', () => {
    const real = jsdomWindow('https://app.test/').localStorage;
    const full = {
      get length() {
        return real.length;
      },
      key: (i: number) => real.key(i),
      getItem: (k: string) => real.getItem(k),
      removeItem: (k: string) => real.removeItem(k),
      clear: () => real.clear(),
      setItem: () => {
        throw new DOMException('quota', 'QuotaExceededError');
      },
    } as Storage;
    const wb = workbench({ localStorage: full });
    const frame = wb.loadFrame();
    wb.render(frame, 'full');
    frame.localStorage.setItem('big', 'x');
    expect(frame.localStorage.getItem('big')).toBe('x');
    expect(wb.warnings).toEqual(['Could not save the local storage of canvas "full".']);
  });
});

describe('nested document shim', () => {
  it('embeds the snapshot so that no text can close the script', () => {
    const markup = hostBackedShimMarkup({ prefix: '__cv__:k:', namespace: 'k', items: [['</script><b>', 'a\u2028b\u2029c</SCRIPT>']] });
    expect(markup.slice('<script>'.length, -'</script>'.length)).not.toMatch(/<\/script|\u2028|\u2029/i);
    const win = jsdomWindow('https://canvas.test/x.html');
    win.eval(markup.slice('<script>'.length, -'</script>'.length));
    expect(win.localStorage.getItem('</script><b>')).toBe('a\u2028b\u2029c</SCRIPT>');
    expect(win.__cvStoragePrefix).toBe('__cv__:k:');
    expect(win.__cvRealLocalStorage).toBeDefined();
  });

  it('posts writes and requests to its parent and keeps the facade when installed again', () => {
    const win = jsdomWindow('https://canvas.test/x.html');
    const sent: unknown[] = [];
    win.postMessage = ((m: unknown) => sent.push(m)) as Win['postMessage']; // parent === window here
    win.eval(hostBackedShimSource({ prefix: '__cv__:k:', namespace: 'k', items: [['a', '1']] }));
    const facade = win.localStorage;
    facade.setItem('b', 2 as unknown as string);
    (facade as unknown as Record<string, string>).direct = 'x';
    void win.quilloDesk!.storage!.get('z');
    expect(sent).toEqual([
      { type: 'storageWrite', op: 'set', name: 'b', value: '2' },
      { type: 'storageRequest', id: expect.stringMatching(/^kv:/), op: 'get', key: 'z' },
    ]);
    expect(facade.getItem('direct')).toBeNull();
    win.eval(hostBackedShimSource({ prefix: '__cv__:k:', namespace: 'k', items: [['c', '3']] }));
    expect(win.localStorage).toBe(facade);
    expect([facade.length, facade.getItem('a'), facade.getItem('c')]).toEqual([1, null, '3']);
  });
});

describe('write log', () => {
  it.each<[string, Array<[number, 'set' | 'remove' | 'clear', string?, string?]>, number, Array<[string, string]>]>([
    ['nothing pending', [], 0, [['a', '1']]],
    ['a set the host has not seen', [[3, 'set', 'b', '2']], 2, [['a', '1'], ['b', '2']]],
    ['a set the host has seen', [[3, 'set', 'a', 'old']], 3, [['a', '1']]],
    ['a removal', [[3, 'remove', 'a']], 2, []],
    ['a clear, then a set', [[3, 'clear'], [4, 'set', 'z', '9']], 2, [['z', '9']]],
    ['a set, then a clear', [[3, 'set', 'z', '9'], [4, 'clear']], 2, []],
    ['a seen clear, then an unseen set', [[3, 'clear'], [4, 'set', 'z', '9']], 3, [['a', '1'], ['z', '9']]],
  ])('%s', (_name, writes, seen, expected) => {
    const log: WriteLog = new Map();
    for (const [seq, op, name, value] of writes) recordWrite(log, 'k', seq, op, name, value);
    expect(overlayWrites([['a', '1']], log.get('k'), seen)).toEqual(expected);
    forgetSeenWrites(log, 4);
    expect(log.size).toBe(0);
  });
});
