import { describe, expect, it } from 'vitest';
import {
  BUNDLE_ID_PATTERN,
  PACKAGING_MESSAGES as M,
  defaultPackaging,
  normalizePackaging,
  validatePackaging,
} from './packagingSettings';

describe('defaultPackaging', () => {
  it.each([
    // name, appName/windowTitle stem, bundle id, why
    ['Budget Tracker.tsx', 'Budget Tracker', 'com.brevaneworks.budgettracker', 'last extension cut, blanks dropped'],
    ['a.b.jsx', 'a.b', 'com.brevaneworks.ab', 'only the last extension goes'],
    ['README', 'README', 'com.brevaneworks.readme', 'no extension'],
    ['.jsx', '', 'com.brevaneworks.canvas', 'extension only: empty stem'],
    ['Übersicht.jsx', 'Übersicht', 'com.brevaneworks.bersicht', 'non-ASCII letters removed'],
    ['Διάγραμμα.jsx', 'Διάγραμμα', 'com.brevaneworks.canvas', 'nothing ASCII left'],
    ['3D Chart.jsx', '3D Chart', 'com.brevaneworks.3dchart', 'not adjusted to pass validation'],
    ['\u212Aelvin.jsx', '\u212Aelvin', 'com.brevaneworks.kelvin', 'Kelvin sign lower-cases to ASCII k before filtering'],
    ['\u0130stanbul.jsx', '\u0130stanbul', 'com.brevaneworks.istanbul', 'dotted capital I lower-cases to i + combining dot'],
    ['dir/x.y\\z', 'dir/x', 'com.brevaneworks.dirx', 'the removed part may hold path separators'],
    ['name.', 'name.', 'com.brevaneworks.name', 'a final dot alone is no extension'],
  ])('%s', (name, stem, bundleId) => {
    expect(defaultPackaging(name)).toEqual({ appName: stem, windowTitle: stem, bundleId, iconPath: null });
  });

  it('builds the keys in the stored order', () => {
    expect(Object.keys(defaultPackaging('x.jsx'))).toEqual(['appName', 'windowTitle', 'bundleId', 'iconPath']);
  });
});

describe('validatePackaging', () => {
  const ok = { appName: 'My App', windowTitle: 'My App', bundleId: 'com.example.app', iconPath: null };
  const cases: [string, unknown, string[]][] = [
    ['valid settings', ok, []],
    ['padded app name is trimmed for the check only', { ...ok, appName: '  My App  ' }, []],
    ['null settings', null, [M.appNameRequired, M.windowTitleRequired, M.bundleIdRequired]],
    ['all empty, in check order', { appName: '', windowTitle: '', bundleId: '' }, [M.appNameRequired, M.windowTitleRequired, M.bundleIdRequired]],
    ['blank only counts as empty', { ...ok, appName: ' \t\u00a0\u2028\ufeff' }, [M.appNameRequired]],
    ['64 characters pass', { ...ok, appName: 'a'.repeat(64) }, []],
    ['65 characters fail', { ...ok, appName: 'a'.repeat(65) }, [M.appNameTooLong]],
    ['64 after trimming pass', { ...ok, appName: `  ${'a'.repeat(64)}  ` }, []],
    ['length counts UTF-16 units: 32 emoji pass', { ...ok, appName: '😀'.repeat(32) }, []],
    ['33 emoji are 66 units', { ...ok, appName: '😀'.repeat(33) }, [M.appNameTooLong]],
    ['Unicode letters are fine', { ...ok, appName: 'Übersicht 日本語', windowTitle: 'Καλημέρα' }, []],
    ['128 title passes', { ...ok, windowTitle: 't'.repeat(128) }, []],
    ['129 title fails', { ...ok, windowTitle: 't'.repeat(129) }, [M.windowTitleTooLong]],
    ['line break inside the app name', { ...ok, appName: 'My\nApp' }, [M.appNameControl]],
    ['trailing line break is kept in the stored value', { ...ok, appName: 'My App\n' }, [M.appNameControl]],
    ['NUL in the window title', { ...ok, windowTitle: 'a\u0000b' }, [M.windowTitleControl]],
    ['tab in the window title', { ...ok, windowTitle: 'a\tb' }, [M.windowTitleControl]],
    ['DEL is not a C0 control', { ...ok, appName: 'a\u007fb' }, []],
    ['two-segment bundle id', { ...ok, bundleId: 'com.example' }, []],
    ['padded bundle id', { ...ok, bundleId: ' com.example.app ' }, []],
    ['hyphens and digits after the first letter', { ...ok, bundleId: 'com.my-app2.x9' }, []],
    ['one segment', { ...ok, bundleId: 'com' }, [M.bundleIdFormat]],
    ['upper case', { ...ok, bundleId: 'Com.example' }, [M.bundleIdFormat]],
    ['empty segment', { ...ok, bundleId: 'com..example' }, [M.bundleIdFormat]],
    ['trailing dot', { ...ok, bundleId: 'com.example.' }, [M.bundleIdFormat]],
    ['segment starting with a digit', { ...ok, bundleId: 'com.1app' }, [M.bundleIdFormat]],
    ['Kelvin sign is not ASCII k', { ...ok, bundleId: 'com.\u212Aelvin' }, [M.bundleIdFormat]],
    ['default of 3D Chart.jsx fails', defaultPackaging('3D Chart.jsx'), [M.bundleIdFormat]],
    ['default of .jsx', defaultPackaging('.jsx'), [M.appNameRequired, M.windowTitleRequired]],
    ['non-text fields count as empty', { appName: 42, windowTitle: { a: 1 }, bundleId: ['com.example'] }, [M.appNameRequired, M.windowTitleRequired, M.bundleIdRequired]],
    ['missing fields', { appName: 'A' }, [M.windowTitleRequired, M.bundleIdRequired]],
  ];
  it.each(cases)('%s', (_why, settings, errors) => {
    expect(validatePackaging(settings as never)).toEqual({ valid: errors.length === 0, errors });
  });

  it('has no length limit for the bundle id', () => {
    expect(BUNDLE_ID_PATTERN.test(`com.${'a'.repeat(500)}`)).toBe(true);
  });
});

describe('normalizePackaging', () => {
  it.each([
    ['missing', undefined, defaultPackaging('Chart.jsx')],
    ['null', null, defaultPackaging('Chart.jsx')],
    ['a list', ['x'], defaultPackaging('Chart.jsx')],
    ['a text', 'com.x.y', defaultPackaging('Chart.jsx')],
    ['partial', { appName: '  Mine  ' }, { ...defaultPackaging('Chart.jsx'), appName: '  Mine  ' }],
    ['wrong field types', { appName: 1, windowTitle: null, bundleId: false, iconPath: 7 }, defaultPackaging('Chart.jsx')],
    [
      'complete, extra keys dropped',
      { iconPath: '/i.png', bundleId: 'a.b', windowTitle: 'T', appName: 'A', extra: 1 },
      { appName: 'A', windowTitle: 'T', bundleId: 'a.b', iconPath: '/i.png' },
    ],
  ])('%s', (_why, stored, expected) => {
    const read = normalizePackaging(stored, 'Chart.jsx');
    expect(read).toEqual(expected);
    expect(Object.keys(read)).toEqual(['appName', 'windowTitle', 'bundleId', 'iconPath']);
  });
});
