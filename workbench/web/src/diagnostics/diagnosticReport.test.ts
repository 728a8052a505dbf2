import { describe, expect, it } from 'vitest';
import type { RenderLogEntry } from '../loadLog';
import {
  BUILD_LOG_TAIL,
  FORM_URL_LIMIT,
  SHORTENED_NOTE,
  fittedFormUrl,
  makeReference,
  makeReport,
  renderLogLine,
  replaceUserNames,
  reportBody,
  submitDiagnosticReport,
  type DiagnosticSources,
} from './diagnosticReport';

const entry = (over: Partial<RenderLogEntry> = {}): RenderLogEntry => ({
  ts: '2026-01-02T03:04:05.000Z',
  project: 'ZOQ Apps Projects',
  file: 'Sales.jsx',
  kind: 'component',
  status: 'rendered',
  error: null,
  dependencies: [],
  ...over,
});

describe('user names out of paths', () => {
  it.each([
    ['a Windows profile folder', 'at C:\\Users\\Ada Lovelace\\icon.png', 'at C:\\Users\\<user>\\icon.png'],
    ['either case of drive letter', 'd:\\Users\\bob\\x', 'd:\\Users\\<user>\\x'],
    ['a lower-case users folder stays', 'C:\\users\\bob\\x', 'C:\\users\\bob\\x'],
    ['a Mac home', '/Users/carol/Desktop/a.png', '/Users/<user>/Desktop/a.png'],
    ['a Linux home', 'read /home/dave/Documents/x and /home/erin', 'read /home/<user>/Documents/x and /home/<user>'],
    ['every match on every line', '/home/a/x\n/home/b/y', '/home/<user>/x\n/home/<user>/y'],
    ['the segment ends at a line end', '/home/fay\r\nnext', '/home/<user>\r\nnext'],
  ])('%s', (_why, text, expected) => {
    expect(replaceUserNames(text)).toBe(expected);
  });

  it("replaces the current user's home folder wherever it stands, not longer names", () => {
    expect(replaceUserNames('/root/.cache/x and /rootfs/y and /root', '/root')).toBe('<home>/.cache/x and /rootfs/y and <home>');
    expect(replaceUserNames('/srv/u.1/x', '/srv/u.1/')).toBe('<home>/x');
  });
});

describe('render-log lines', () => {
  it.each([
    ['no dependencies', entry(), '2026-01-02T03:04:05.000Z RENDERED ZOQ Apps Projects/Sales.jsx (component) deps: (none)'],
    [
      'dependencies and an error',
      entry({
        status: 'error',
        error: 'boom',
        dependencies: [
          { name: 'react', source: 'runtime', status: 'loaded', error: null },
          { name: 'x', source: 'cdn:esm.sh', status: 'failed', error: 'nope' },
        ],
      }),
      '2026-01-02T03:04:05.000Z ERROR ZOQ Apps Projects/Sales.jsx (component) deps: react[runtime:loaded], x[cdn:esm.sh:failed] ERROR: boom',
    ],
  ])('%s', (_why, e, line) => {
    expect(renderLogLine(e)).toBe(line);
  });
});

describe('the report', () => {
  it('cuts the build log to its tail before names are replaced, and keeps the newest 15 entries', () => {
    const log = 'x'.repeat(2000) + '/home/someone/' + 'y'.repeat(BUILD_LOG_TAIL - 14);
    const report = makeReport({ userAgent: 'UA', buildLogText: log, renderLog: Array.from({ length: 20 }, (_, i) => entry({ file: `f${i}` })), homeDir: null });
    expect(report.buildLog).toBe('/home/<user>/' + 'y'.repeat(BUILD_LOG_TAIL - 14));
    expect(report.buildLog.length).toBeLessThan(BUILD_LOG_TAIL);
    expect(report.renderLog.split('\n')).toHaveLength(15);
    expect(report.renderLog.split('\n')[0]).toContain('/f0 ');
    expect(report).toMatchObject({ appVersion: '0.3.9', runtime: 'desktop', hasBuildLog: true, hasRenderLog: true });
  });

  it('says when there is nothing', () => {
    const report = makeReport({ userAgent: 'UA', buildLogText: '', renderLog: [], homeDir: null });
    expect(report).toMatchObject({ buildLog: '', hasBuildLog: false, renderLog: '', hasRenderLog: false });
    const body = reportBody('ABCDEF12', report).split('\n');
    expect(body[10]).toBe('(no build log found)');
    expect(body[18]).toBe('(no renders logged)');
  });

  it('lays the form body out line for line', () => {
    const body = reportBody('ABCDEF12', { appVersion: '0.3.9', runtime: 'desktop', userAgent: 'UA/1', buildLog: 'b1\nb2', renderLog: 'r1' });
    expect(body).toBe(
      [
        '**Reference:** ABCDEF12',
        '**App version:** 0.3.9',
        '**Runtime:** desktop',
        '**User agent:** UA/1',
        '',
        '**What went wrong?** (please describe the problem)',
        '',
        '<details><summary>Build log</summary>',
        '',
        '```',
        'b1\nb2',
        '```',
        '',
        '</details>',
        '',
        '<details><summary>Render log</summary>',
        '',
        '```',
        'r1',
        '```',
        '',
        '</details>',
      ].join('\n'),
    );
  });

  it.each([
    ['a UUID', () => 'f47ac10b-58cc-4372-a567-0e02b2c3d479', 'F47AC10B'],
    ['no crypto facility', undefined, (1_700_000_000_000).toString(36).toUpperCase().slice(-8)],
    [
      'a failing one',
      () => {
        throw new Error('no');
      },
      (1_700_000_000_000).toString(36).toUpperCase().slice(-8),
    ],
  ])('makes its reference from %s', (_why, uuid, expected) => {
    expect(makeReference(uuid, () => 1_700_000_000_000)).toBe(expected);
  });

  it('keeps the form address within the limit, shortening the logs from the front', () => {
    const report = makeReport({ userAgent: 'UA', buildLogText: Array.from({ length: 400 }, (_, i) => `line ${i} ü`).join('\n'), renderLog: [entry()], homeDir: null });
    const { url, shortened } = fittedFormUrl('ABCDEF12', report);
    expect(shortened).toBe(true);
    expect(url.length).toBeLessThanOrEqual(FORM_URL_LIMIT);
    const body = decodeURIComponent(url.slice(url.indexOf('&body=') + 6));
    expect(body).toContain(SHORTENED_NOTE);
    expect(body).toContain('line 399 ü');
    expect(body).not.toContain('line 0 ü');
    expect(body).toContain('RENDERED');
  });
});

describe('submitting', () => {
  const sources = (sent: Record<string, unknown>[], taken: boolean): DiagnosticSources => ({
    readBuildLog: async () => '[t] (build/stdout) /home/zed/x',
    renderLog: () => [entry()],
    homeDir: async () => '/home/zed',
    userAgent: () => 'UA',
    randomUUID: () => '12345678-aaaa',
    sendEvent: (properties) => {
      sent.push(properties);
      return taken;
    },
  });

  it('sends the event with exactly its keys when analytics take it', async () => {
    const sent: Record<string, unknown>[] = [];
    const result = await submitDiagnosticReport(sources(sent, true));
    expect(result).toMatchObject({ submitted: true, reference: '12345678' });
    expect(Object.keys(sent[0])).toEqual(['reference', 'app_version', 'runtime', 'user_agent', 'has_build_log', 'build_log', 'has_render_log', 'render_log']);
    expect(sent[0].build_log).toBe('[t] (build/stdout) /home/<user>/x');
  });

  it('falls back to the pre-filled form when nothing took the event, and when the build log cannot be read', async () => {
    const result = await submitDiagnosticReport({ ...sources([], false), readBuildLog: async () => Promise.reject(new Error('missing')) });
    expect(result.submitted).toBe(false);
    const url = new URL(result.fallbackUrl);
    expect(url.searchParams.get('title')).toBe('Diagnostic report 12345678');
    expect(url.searchParams.get('body')).toContain('(no build log found)');
  });
});
