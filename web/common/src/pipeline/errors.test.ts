import { describe, expect, it } from 'vitest';
import { ComponentExecutionError, RuntimeDependencyError, formatRuntimeError, toRuntimeDependencyError } from './errors';

describe('formatRuntimeError', () => {
  it.each<[string, unknown, string]>([
    ['no error', undefined, 'Unknown runtime error.'],
    ['null', null, 'Unknown runtime error.'],
    [
      'dependency error with an error cause: message, blank line, cause message',
      new RuntimeDependencyError('Unable to load external dependency "x".', {
        code: 'external_dependency_load_failed',
        cause: new TypeError('Failed to fetch dynamically imported module: http://127.0.0.1/x'),
      }),
      'Unable to load external dependency "x".\n\nFailed to fetch dynamically imported module: http://127.0.0.1/x',
    ],
    [
      'execution error with a thrown string: the cause as text',
      new ComponentExecutionError('Unable to execute the rendered component.', { code: 'execution_failed', cause: 'boom' }),
      'Unable to execute the rendered component.\n\nboom',
    ],
    [
      'nested pipeline cause: only its message, not its own cause',
      new RuntimeDependencyError('Unable to load the Babel runtime.', {
        cause: new RuntimeDependencyError('Failed to load https://cdn/b.js', { cause: new Error('deeper') }),
      }),
      'Unable to load the Babel runtime.\n\nFailed to load https://cdn/b.js',
    ],
    ['pipeline error without cause', new ComponentExecutionError('Unable to transpile the component source.'), 'Unable to transpile the component source.'],
    ['plain error', new Error('plain'), 'plain'],
    ['error without a message', new Error(''), 'Error'],
    ['a thrown string', 'just text', 'just text'],
    ['an object with a message', { message: 'from object' }, 'from object'],
    ['a number', 42, '42'],
  ])('%s', (_why, error, expected) => {
    expect(formatRuntimeError(error)).toBe(expected);
  });
});

describe('error classes', () => {
  it('carry name, default code and a null cause', () => {
    const a = new RuntimeDependencyError('a');
    const b = new ComponentExecutionError('b');
    expect([a.name, a.code, a.cause, a instanceof Error]).toEqual(['RuntimeDependencyError', 'runtime_dependency_error', null, true]);
    expect([b.name, b.code, b.cause]).toEqual(['ComponentExecutionError', 'component_execution_error', null]);
  });

  it('toRuntimeDependencyError keeps code and cause', () => {
    const cause = new Error('c');
    const e = toRuntimeDependencyError('m', { code: 'script_load_failed', cause });
    expect(e).toBeInstanceOf(RuntimeDependencyError);
    expect([e.message, e.code, e.cause]).toEqual(['m', 'script_load_failed', cause]);
  });
});
