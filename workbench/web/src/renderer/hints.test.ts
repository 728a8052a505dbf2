import { describe, expect, it } from 'vitest';
import { buildFixRequest } from './fixRequest';
import { MESSAGES } from '@quillo/common/pipeline/errors';
import { DEFAULT_RENDER_ERROR_HINT, RENDER_ERROR_HINTS, renderErrorHint } from './hints';

const [COMPILE, PROJECT_FILE, LIBRARY, COMPILER, CRASH] = RENDER_ERROR_HINTS.map((row) => row.hint);

describe('renderErrorHint', () => {
  const cases: Array<[string, unknown, string]> = [
    ['transpile failure with a syntax cause', 'Unable to transpile the component source.\n\nSyntaxError: Unexpected token (3:4)', COMPILE],
    ['V8 unexpected end', 'SyntaxError: Unexpected end of input', COMPILE],
    ['WebKit unexpected end', 'SyntaxError: Unexpected end of script', COMPILE],
    ['case-insensitive', 'PARSE ERROR', COMPILE],
    ['a project file that was not pasted: not the connection', MESSAGES.projectFileNotPasted('../components/LengthTab'), PROJECT_FILE],
    ['a project file named by an @/ path', MESSAGES.projectFileNotPasted('@/hooks/useTabs'), PROJECT_FILE],
    ['runtime chart/icon libraries', 'Unable to load the runtime chart/icon libraries.', LIBRARY],
    ['Babel runtime with a "Failed to load" cause: row 2 before row 3', 'Unable to load the Babel runtime.\n\nFailed to load http://127.0.0.1:9/babel.min.js', LIBRARY],
    ['external dependency', 'Unable to load external dependency "left-pad".\n\nTypeError: Failed to fetch', LIBRARY],
    ['script_load_failed code', 'SCRIPT_LOAD_FAILED', LIBRARY],
    ['"unable to load" then "librar" on the same line', 'Unable to load some helper library', LIBRARY],
    ['"unable to load" and "librar" on different lines do not pair', 'Unable to load the thing\nlibraries', DEFAULT_RENDER_ERROR_HINT],
    ['Babel alone', 'Unable to start Babel.', COMPILER],
    ['runtime itself', 'Unable to load the runtime.', COMPILER],
    ['executing the component', 'Unable to execute the rendered component.', CRASH],
    ['V8 reference error', 'ReferenceError: foo is not defined', CRASH],
    ['WebKit reference error', "ReferenceError: Can't find variable: foo", CRASH],
    ['WebKit reference error, typographic apostrophe', 'Can\u2019t find variable: foo', CRASH],
    ['V8 property of undefined', "TypeError: Cannot read properties of undefined (reading 'map')", CRASH],
    ['WebKit property of undefined', "TypeError: undefined is not an object (evaluating 'data.map')", CRASH],
    ['WebKit property of a non-object', "TypeError: 'abc' is not an object", CRASH],
    ['not a function (both engines)', 'TypeError: x is not a function', CRASH],
    ['null', 'null', CRASH],
    ['no component', "Could not find a component to render. Ensure the code has 'export default Component;'", DEFAULT_RENDER_ERROR_HINT],
    ['empty text', '', DEFAULT_RENDER_ERROR_HINT],
    ['none counts as empty, not as "undefined"', undefined, DEFAULT_RENDER_ERROR_HINT],
    ['null counts as empty', null, DEFAULT_RENDER_ERROR_HINT],
    ['a non-string is converted', { toString: () => 'Syntax' }, COMPILE],
  ];
  it.each(cases)('%s', (_why, error, hint) => {
    expect(renderErrorHint(error)).toBe(hint);
  });
});

describe('buildFixRequest', () => {
  const tail = [
    '',
    'Please return the complete, corrected version that fixes the error.',
    'Keep it as ONE self-contained file \u2014 a single React component or a full HTML page \u2014 and do not split it into multiple files or add a build step.',
    '',
    '--- CODE ---',
  ];

  it('builds the request with the error and the trimmed code', () => {
    expect(buildFixRequest('\n  export default () => <p/>;\n\n', '  Boom\n')).toBe(
      ['The following single-file app fails to run in ZOQ Apps with this error:', '', 'Boom', ...tail, 'export default () => <p/>;'].join('\n'),
    );
  });

  it.each([
    ['missing', undefined],
    ['null', null],
    ['blank', '  \n'],
  ])('names a %s error "Unknown error" and handles missing code', (_why, error) => {
    const lines = buildFixRequest(null, error).split('\n');
    expect(lines[2]).toBe('Unknown error');
    expect(lines[lines.length - 1]).toBe('');
    expect(lines[lines.length - 2]).toBe('--- CODE ---');
  });
});
