import { describe, expect, it } from 'vitest';
import { frameTargetOrigin, readFrameToHostMessage, readHostToFrameMessage, UNKNOWN_RUNTIME_ERROR } from './protocol';
import { errorEventText, rejectionText } from './errorForwarding';
import { htmlCanvasSrcdoc, looksLikeHtmlDocument } from './html';

describe('readHostToFrameMessage', () => {
  it.each([
    ['a string', 'render', null],
    ['null', null, null],
    ['an unknown type', { type: 'bogus' }, null],
    ['a frame-to-host type', { type: 'ready' }, null],
    ['render without members', { type: 'render' }, { type: 'render', code: '', kind: null, storageKey: null }],
    ['render with null code', { type: 'render', code: null, kind: 'html', storageKey: 'k' }, { type: 'render', code: '', kind: 'html', storageKey: 'k' }],
    ['render with a number as code', { type: 'render', code: 42 }, { type: 'render', code: '42', kind: null, storageKey: null }],
    ['render with a non-string kind and key', { type: 'render', code: 'x', kind: 1, storageKey: 2 }, { type: 'render', code: 'x', kind: null, storageKey: null }],
    ['render with compiled code', { type: 'render', code: 'x', compiled: 'y' }, { type: 'render', code: 'x', kind: null, storageKey: null, compiled: 'y' }],
    ['render with compiled code that is not a string', { type: 'render', code: 'x', compiled: 1 }, { type: 'render', code: 'x', kind: null, storageKey: null }],
    ['render with an unknown kind string', { type: 'render', code: 'x', kind: 'widget' }, { type: 'render', code: 'x', kind: 'widget', storageKey: null }],
    ['reset with extra members', { type: 'reset', code: 'x' }, { type: 'reset' }],
    ['screenshot', { type: 'screenshot' }, { type: 'screenshot' }],
    [
      'screenshot with capture options',
      { type: 'screenshot', id: 'x1', backgroundColor: '#fbf9f6', fullHeight: true },
      { type: 'screenshot', id: 'x1', backgroundColor: '#fbf9f6', fullHeight: true },
    ],
    [
      'screenshot with options of the wrong kind',
      { type: 'screenshot', id: 7, backgroundColor: 'url(https://x.example/)', fullHeight: 'yes' },
      { type: 'screenshot' },
    ],
    ['print', { type: 'print', code: 'x' }, { type: 'print' }],
    [
      'a storage snapshot, malformed items dropped',
      { type: 'storageSnapshot', epoch: 3, storageKey: 'k', items: [['a', '1'], ['b', 2], 'c', ['d', '4', 'x']], seq: 7 },
      { type: 'storageSnapshot', epoch: 3, storageKey: 'k', items: [['a', '1'], ['d', '4']], seq: 7 },
    ],
    ['a storage snapshot without an epoch', { type: 'storageSnapshot', storageKey: 'k', items: [] }, null],
    ['a storage snapshot without items', { type: 'storageSnapshot', epoch: 1, storageKey: 'k' }, null],
    ['a storage result', { type: 'storageResult', id: 'kv:1', ok: true, value: { a: 1 } }, { type: 'storageResult', id: 'kv:1', ok: true, value: { a: 1 } }],
    [
      'a failed storage result without an error object',
      { type: 'storageResult', id: 'kv:2', ok: false },
      { type: 'storageResult', id: 'kv:2', ok: false, error: { name: 'Error', message: '' } },
    ],
    ['a storage result without an id', { type: 'storageResult', ok: true }, null],
  ])('%s', (_name, data, expected) => {
    expect(readHostToFrameMessage(data)).toEqual(expected);
  });
});

describe('readFrameToHostMessage', () => {
  const blob = new Blob(['png'], { type: 'image/png' });
  const report = { kind: 'html', dependencies: [], status: 'rendered', error: null };
  it.each([
    ['not an object', 'ready', null],
    ['an unknown type', { type: 'render', code: '' }, null],
    ['ready', { type: 'ready' }, { type: 'ready' }],
    ['rendered', { type: 'rendered', extra: 1 }, { type: 'rendered' }],
    ['loadingLibs with a list', { type: 'loadingLibs', libs: ['a', 'b'] }, { type: 'loadingLibs', libs: ['a', 'b'] }],
    ['loadingLibs without a list', { type: 'loadingLibs', libs: 'a' }, { type: 'loadingLibs', libs: [] }],
    ['loadReport', { type: 'loadReport', report }, { type: 'loadReport', report }],
    ['loadReport without a report', { type: 'loadReport' }, null],
    ['error with a text', { type: 'error', message: 'boom' }, { type: 'error', message: 'boom' }],
    ['error without a text', { type: 'error', message: { nested: true } }, { type: 'error', message: UNKNOWN_RUNTIME_ERROR }],
    ['screenshot-error', { type: 'screenshot-error', message: 'no' }, { type: 'screenshot-error', message: 'no' }],
    ['screenshot-result', { type: 'screenshot-result', blob }, { type: 'screenshot-result', blob }],
    ['screenshot-result with its id', { type: 'screenshot-result', blob, id: 'x1' }, { type: 'screenshot-result', blob, id: 'x1' }],
    ['screenshot-error with its id', { type: 'screenshot-error', message: 7, id: 'x1' }, { type: 'screenshot-error', message: UNKNOWN_RUNTIME_ERROR, id: 'x1' }],
    ['screenshot-result without a blob', { type: 'screenshot-result', blob: 'x' }, null],
    ['a storage set', { type: 'storageWrite', epoch: 1, seq: 2, op: 'set', name: 'k', value: 'v', storageKey: 'other' }, { type: 'storageWrite', epoch: 1, seq: 2, op: 'set', name: 'k', value: 'v' }],
    ['a storage set of a non-text value', { type: 'storageWrite', epoch: 1, seq: 2, op: 'set', name: 'k', value: 5 }, null],
    ['a storage removal', { type: 'storageWrite', epoch: 1, seq: 2, op: 'remove', name: 'k', value: 'v' }, { type: 'storageWrite', epoch: 1, seq: 2, op: 'remove', name: 'k' }],
    ['a storage clear with a bad epoch', { type: 'storageWrite', epoch: -1, seq: 1.5, op: 'clear' }, { type: 'storageWrite', op: 'clear' }],
    ['a storage write of an unknown op', { type: 'storageWrite', op: 'drop', name: 'k' }, null],
    ['a storage request', { type: 'storageRequest', id: 'kv:1', epoch: 4, op: 'get', key: 'k' }, { type: 'storageRequest', id: 'kv:1', epoch: 4, op: 'get', key: 'k', value: undefined }],
    ['a storage request of an unknown op', { type: 'storageRequest', id: 'kv:1', op: 'deleteDatabase' }, null],
    ['storageBound', { type: 'storageBound', epoch: 4 }, { type: 'storageBound', epoch: 4 }],
  ])('%s', (_name, data, expected) => {
    expect(readFrameToHostMessage(data)).toEqual(expected);
  });
});

describe('frameTargetOrigin', () => {
  it.each([
    ['/canvas-runtime/index.html', 'quillo://canvas/share-view/index.html', 'quillo://canvas'],
    ['quillo://canvas/canvas-runtime/index.html', 'quillo://app/index.html', 'quillo://canvas'],
    ['http://127.0.0.1:4100/canvas-runtime/index.html', undefined, 'http://127.0.0.1:4100'],
    ['../canvas-runtime/index.html', 'http://127.0.0.1:4100/share-view/index.html', 'http://127.0.0.1:4100'],
    ['about:blank', undefined, '*'],
    ['not a url', undefined, '*'],
  ])('%s from %s -> %s', (src, base, expected) => {
    expect(frameTargetOrigin(src, base)).toBe(expected);
  });
});

describe('forwarded error texts', () => {
  it.each([
    [{ message: 'Uncaught Error: x', error: new Error('x') }, 'Uncaught Error: x'],
    [{ message: '', error: new Error('from the object') }, 'from the object'],
    [{ message: '', error: null }, 'Unknown iframe error'],
    [{ message: '', error: 'a string thrown' }, 'Unknown iframe error'],
    [{}, 'Unknown iframe error'],
  ])('error event %j -> %s', (event, text) => {
    expect(errorEventText(event)).toBe(text);
  });

  it.each([
    [new Error('rejected'), 'rejected'],
    [{ message: 'plain object' }, 'plain object'],
    [undefined, 'undefined'],
    [null, 'null'],
    [42, '42'],
    [new Error(''), 'Error'],
    [Object.create(null), '[object Object]'],
  ])('rejection %s -> %s', (reason, text) => {
    expect(rejectionText(reason)).toBe(text);
  });
});

describe('looksLikeHtmlDocument', () => {
  it.each([
    ['<!DOCTYPE html><p>', true],
    ['\n\n   <!doctype   HTML>', true],
    ['<html>', true],
    ['<html lang="en">', true],
    ['<HTML\n>', true],
    ['<htmlx>', false],
    ['<!doctype svg>', false],
    ['<div>hi</div>', false],
    ['<head><title>x</title></head>', false],
    ['export default function App() {}', false],
    ['', false],
  ])('%j -> %s', (code, expected) => {
    expect(looksLikeHtmlDocument(code)).toBe(expected);
  });
});

describe('htmlCanvasSrcdoc', () => {
  const shimStart = '<script>(function';
  it.each([
    ['a page without a doctype', '<p>x</p>', '', '<p>x</p>'],
    ['a page with a doctype', '<!DOCTYPE html><p>x</p>', '<!DOCTYPE html>', '<p>x</p>'],
    ['a doctype after white space and a comment', '\n<!-- made by hand -->\n<!doctype html>\n<html></html>', '\n<!-- made by hand -->\n<!doctype html>', '\n<html></html>'],
  ])('%s keeps standards mode and puts the shim before all scripts', (_name, html, before, after) => {
    const srcdoc = htmlCanvasSrcdoc(html, '__cv__:k:', 'k');
    expect(srcdoc.startsWith(before + shimStart)).toBe(true);
    expect(srcdoc.endsWith('</script>' + after)).toBe(true);
    expect(srcdoc).toContain('("__cv__:k:")');
    expect(srcdoc).toContain('("k")');
  });

  it('leaves the page as it is without a prefix', () => {
    expect(htmlCanvasSrcdoc('<p>x</p>', null, 'k')).toBe('<p>x</p>');
  });
});
