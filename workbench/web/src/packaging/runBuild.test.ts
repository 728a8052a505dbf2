import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeShell, type FakeShell } from '../testing/fakeShell';
import { MAX_CHARS_PER_WRITE, MAX_LINES_PER_WRITE } from './buildLog';
import { BuildCancelledError, runBuild, type ProgressEntry } from './runBuild';

const CACHE = '/home/tester/.cache/quillo';
const LOG = `${CACHE}/build-log.txt`;
const canvas = { id: '1', name: 'Notes.jsx', code: 'x', packaging: { appName: 'Notes', windowTitle: 'Notes', bundleId: 'a.b', iconPath: null } };
const LINE = /^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z\] \(([^/]*)\/([^)]*)\) (.*)$/;

let shell: FakeShell;
let packageCalls: Record<string, unknown>[];
/** What the native runner does for one `package_canvas` call. */
let runner: (args: Record<string, unknown>) => unknown;

const progress = (phase: string, stream: string, line: string) => shell.bridge.invoke('event.emit', { event: 'build_progress', payload: { phase, stream, line } });

beforeEach(() => {
  shell = installFakeShell();
  shell.writeFile('/opt/quillo/runtime-prebuilt/ZOQ Apps Runtime.exe', 'RUNTIME');
  packageCalls = [];
  runner = async (args) => {
    // Sent at once, as the native side does: a listener added later would miss it.
    await progress('preparing', 'info', 'Running rcedit.exe');
    await progress('building', 'info', 'Running makensis.exe');
    await progress('building', 'stdout', '');
    await progress('building', 'stdout', 'Output: "setup.exe"');
    await progress('moving', 'info', 'Verifying installer...');
    return args.installerPath;
  };
  shell.handle('package_canvas', (args) => {
    packageCalls.push(args);
    return runner(args);
  });
});
afterEach(() => shell.uninstall());

function logEntries(): string[][] {
  return shell.readFile(LOG)!.split('\n').slice(0, -1).map((line) => {
    const m = LINE.exec(line);
    return m ? [m[1], m[2], m[3]] : ['?', '?', line];
  });
}

describe('runBuild', () => {
  it('stages, runs the steps and logs every entry', async () => {
    const seen: ProgressEntry[] = [];
    const result = await runBuild(canvas, { onProgress: (e) => seen.push(e) });
    const root = (packageCalls[0].installerPath as string).replace(/\/out\/Notes-setup\.exe$/, '');
    expect(result).toEqual({ artifactPath: `${root}/out/Notes-setup.exe`, buildDir: root });
    expect(packageCalls[0].steps).toHaveLength(2);
    expect(seen.map((e) => e.line)).toEqual([
      'Staging prebuilt runtime...',
      `Package dir: ${root}`,
      'Running rcedit.exe',
      'Running makensis.exe',
      '',
      'Output: "setup.exe"',
      'Verifying installer...',
      result.artifactPath,
    ]);
    expect(logEntries()).toEqual([
      ['init', 'info', `Build log: ${LOG}`],
      ...seen.map((e) => [e.phase, e.stream, e.line]),
    ]);
    expect(shell.readFile(LOG)).toMatch(/\) \n/);
  });

  it('logs the failure, with its stack, and fails with the same error', async () => {
    runner = () => Promise.reject('makensis.exe exited with code 1');
    await expect(runBuild(canvas)).rejects.toBe('makensis.exe exited with code 1');
    expect(logEntries().at(-1)).toEqual(['error', 'stderr', 'PACKAGING FAILED: makensis.exe exited with code 1']);

    shell.remove('/opt/quillo/runtime-prebuilt/ZOQ Apps Runtime.exe');
    const failure = await runBuild(canvas).catch((e) => e);
    expect(String(failure)).toMatch(/^fs\.copyFile: could not copy/);
    const text = shell.readFile(LOG)!;
    expect(text).toContain('(error/stderr) PACKAGING FAILED: fs.copyFile: could not copy');
    expect(text.split('\n')[0]).toContain('Build log:');
    expect(text).not.toContain('makensis.exe exited');
  });

  it('stops staging at a cancel and never calls the runner', async () => {
    let cancelled = false;
    const release = shell.holdWhen((c) => c === 'fs.copyFile');
    const build = runBuild(canvas, { isCancelled: () => cancelled });
    await new Promise((r) => setTimeout(r, 0));
    cancelled = true;
    release();
    const error = await build.catch((e) => e);
    expect(error).toBeInstanceOf(BuildCancelledError);
    expect(packageCalls).toEqual([]);
    // The stack trace follows on lines of its own.
    expect(shell.readFile(LOG)).toMatch(/\(error\/stderr\) PACKAGING FAILED: Build cancelled\.\nError: Build cancelled\.\n\s+at /);
  });

  it('turns a runner failure after a cancel into a cancel, keeping the cause in the log', async () => {
    let cancelled = false;
    runner = async () => {
      cancelled = true;
      throw 'makensis.exe exited with code 143';
    };
    const error = await runBuild(canvas, { isCancelled: () => cancelled }).catch((e) => e);
    expect(error).toBeInstanceOf(BuildCancelledError);
    expect(logEntries().at(-1)).toEqual(['error', 'stderr', 'PACKAGING FAILED: makensis.exe exited with code 143']);
  });

  it('goes on when the log cannot be written, and drops events after the answer', async () => {
    shell.failWhen((c, a) => c === 'fs.writeTextFile' && String(a.path) === LOG);
    const seen: string[] = [];
    await runBuild(canvas, { onProgress: (e) => seen.push(e.line) });
    await progress('moving', 'info', 'late');
    expect(seen).not.toContain('late');
    expect(shell.listenerCount('build_progress')).toBe(0);
  });

  it.each([
    ['every write succeeds', () => false],
    ['an append fails: the next write rewrites the file whole', (n: number) => n === 2],
  ])('keeps the log complete through a flood of lines with few writes: %s', async (_why, fails) => {
    const lines = Array.from({ length: 10_000 }, (_, i) => `line ${i + 1}`);
    runner = async (args) => {
      await Promise.all(lines.map((line) => progress('building', 'stdout', line)));
      await progress('moving', 'info', 'Verifying installer...');
      return args.installerPath;
    };
    let writes = 0;
    shell.failWhen((c, a) => c === 'fs.writeTextFile' && String(a.path) === LOG && fails(++writes));
    await runBuild(canvas);
    const logWrites = shell.calls.filter((c) => c.command === 'fs.writeTextFile' && String(c.args.path) === LOG);
    expect(logWrites.length).toBeLessThan(lines.length / 10);
    const largest = Math.max(...logWrites.map((w) => String(w.args.contents).split('\n').length - 1));
    expect(largest).toBeLessThanOrEqual(MAX_LINES_PER_WRITE);
    // Past the limit by less than one line.
    expect(Math.max(...logWrites.map((w) => String(w.args.contents).length))).toBeLessThan(MAX_CHARS_PER_WRITE + 100);
    expect(logEntries().filter((e) => e[1] === 'stdout').map((e) => e[2])).toEqual(lines);
    expect(logEntries().at(-1)?.[0]).toBe('success');
  });

  it('keeps only the latest build in the log', async () => {
    await runBuild(canvas);
    runner = () => Promise.reject('second');
    await runBuild(canvas).catch(() => {});
    const entries = logEntries();
    expect(entries.filter((e) => e[0] === 'init')).toHaveLength(1);
    expect(entries.some((e) => e[0] === 'success')).toBe(false);
  });

  it('collects entries without a file when there is no cache folder', async () => {
    shell.failWhen((c) => c === 'path.appCacheDir');
    await expect(runBuild(canvas)).rejects.toMatch('path.appCacheDir');
    expect(shell.exists(LOG)).toBe(false);
  });
});
