import { describe, expect, it } from 'vitest';
import { ComponentExecutionError, formatRuntimeError } from './errors';
import { executeComponentCode, isRenderableComponent } from './execute';
import { moduleValue } from './pipeline';

const noRequire = () => ({});

describe('executeComponentCode', () => {
  it.each<[string, string, (value: unknown) => void]>([
    ['a top-level return wins', 'function A(){}; exports.default = 1; return A;', (v) => expect(typeof v).toBe('function')],
    ['else exports.default', 'exports.default = function B(){};', (v) => expect((v as { name: string }).name).toBe('B')],
    ['else module.exports as replaced', 'module.exports = { Named: 1 };', (v) => expect(v).toEqual({ Named: 1 })],
    ['else the empty exports object', 'var x = 1;', (v) => expect(v).toEqual({})],
    ['React is a parameter', 'return React;', (v) => expect(v).toBe('the-react')],
    ['require is the given function', 'return require("m");', (v) => expect(v).toEqual({})],
  ])('%s', (_why, code, check) => {
    check(executeComponentCode(code, noRequire, 'the-react'));
  });

  it('a throw becomes execution_failed with the thrown error as cause', () => {
    let caught: unknown;
    try {
      executeComponentCode('throw new Error("inside")', noRequire, null);
    } catch (error) {
      caught = error;
    }
    expect(caught).toBeInstanceOf(ComponentExecutionError);
    expect((caught as ComponentExecutionError).code).toBe('execution_failed');
    expect(formatRuntimeError(caught)).toBe('Unable to execute the rendered component.\n\ninside');
  });
});

describe('isRenderableComponent', () => {
  it.each<[string, unknown, boolean]>([
    ['function', () => null, true],
    ['memo/forward-ref object', { $$typeof: Symbol.for('react.memo'), type: () => null }, true],
    ['empty exports object', {}, false],
    ['null', null, false],
    ['string', 'App', false],
    ['number', 1, false],
  ])('%s', (_why, candidate, expected) => {
    expect(isRenderableComponent(candidate)).toBe(expected);
  });
});

describe('moduleValue', () => {
  const fn = () => 'cx';
  it.each<[string, Record<string, unknown>, (v: unknown) => void]>([
    ['only a default: the default itself', { default: fn }, (v) => expect(v).toBe(fn)],
    ['only named exports: the namespace', { a: 1 }, (v) => expect(v).toEqual({ a: 1 })],
    [
      'default and named: marked as an ES module so default imports get the default',
      { default: fn, create: 2 },
      (v) => expect(v).toEqual({ default: fn, create: 2, __esModule: true }),
    ],
  ])('%s', (_why, ns, check) => {
    check(moduleValue(ns));
  });
});
