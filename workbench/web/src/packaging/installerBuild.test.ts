import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const tracked: [string, Record<string, unknown> | undefined][] = [];
vi.mock('../analytics', async (original) => ({
  ...(await original<typeof import('../analytics')>()),
  trackEvent: (name: string, props?: Record<string, unknown>) => tracked.push([name, props]),
}));

import { act, renderHook } from '@testing-library/react';
import { createInstallerBuild, MAX_LOG_LINES } from './installerBuild';
import { BuildCancelledError, type ProgressEntry, type RunBuildOptions } from './runBuild';
import { useBuildLogLines, useInstallerBuild } from './useInstallerBuild';

const canvas = { id: '1', name: 'A.jsx', code: '' };

/** A runBuild the test steps through: `emit` reports entries, `finish`/`fail` end the build. */
function scriptedRun() {
  let options!: RunBuildOptions;
  let finish!: (path: string) => void;
  let fail!: (error: unknown) => void;
  const run = vi.fn((_canvas: unknown, o: RunBuildOptions) => {
    options = o;
    return new Promise<{ artifactPath: string; buildDir: string }>((resolve, reject) => {
      finish = (artifactPath) => resolve({ artifactPath, buildDir: '/root' });
      fail = reject;
    });
  });
  return {
    run,
    emit: (phase: string, line = 'x', stream = 'info') => options.onProgress!({ phase, stream, line } as ProgressEntry),
    cancelled: () => options.isCancelled!(),
    finish: (path: string) => finish(path),
    fail: (error: unknown) => fail(error),
  };
}

let clock = 0;
beforeEach(() => {
  tracked.length = 0;
  clock = 10_000;
});
afterEach(() => vi.restoreAllMocks());

describe('installer build state', () => {
  it('follows the phases to success and sends the events', async () => {
    const s = scriptedRun();
    const build = createInstallerBuild({ runBuild: s.run, abortBuild: async () => false, now: () => clock });
    const started = build.startBuild(canvas);
    expect(build.getState()).toMatchObject({ status: 'preparing', isBuilding: true, logLines: [] });
    s.emit('init', 'Build log: /x');
    s.emit('preparing', 'Running rcedit.exe');
    s.emit('building', '');
    s.emit('building', 'Output', 'stdout');
    s.emit('moving', 'Verifying installer...');
    s.emit('success', '/out/A-setup.exe');
    expect(build.getState().status).toBe('moving');
    clock += 2500;
    s.finish('/out/A-setup.exe');
    await started;
    expect(build.getState()).toMatchObject({ status: 'success', artifactPath: '/out/A-setup.exe', error: null, isBuilding: false });
    expect(build.getState().logLines.map((l) => [l.phase, l.stream, l.line])).toEqual([
      ['init', 'info', 'Build log: /x'],
      ['preparing', 'info', 'Running rcedit.exe'],
      ['building', 'stdout', 'Output'],
      ['moving', 'info', 'Verifying installer...'],
      ['success', 'info', '/out/A-setup.exe'],
    ]);
    expect(tracked).toEqual([
      ['installer_build_phase', { phase: 'preparing' }],
      ['installer_build_phase', { phase: 'building' }],
      ['installer_build_phase', { phase: 'moving' }],
      ['installer_build_succeeded', { duration_seconds: 3 }],
    ]);
  });

  it('keeps the last 500 lines', async () => {
    const s = scriptedRun();
    const build = createInstallerBuild({ runBuild: s.run });
    void build.startBuild(canvas);
    for (let i = 1; i <= MAX_LOG_LINES + 1; i++) s.emit('building', `line ${i}`);
    expect(build.getState().logLines).toHaveLength(500);
    expect(build.getState().logLines[0].line).toBe('line 2');
  });

  it('tells its listeners once for a burst of lines, and always reads every line so far', async () => {
    const s = scriptedRun();
    const build = createInstallerBuild({ runBuild: s.run });
    void build.startBuild(canvas);
    s.emit('building', 'Running makensis.exe');
    let heard = 0;
    build.subscribe(() => heard++);
    for (let i = 1; i <= 2000; i++) s.emit('building', `line ${i}`, 'stdout');
    expect(build.getState().logLines.at(-1)?.line).toBe('line 2000');
    await Promise.resolve();
    expect(heard).toBe(1);
    expect(build.getState().logLines.map((l) => l.line)).toEqual(Array.from({ length: 500 }, (_, i) => `line ${i + 1501}`));
  });

  it.each([
    ['the exit-code message: no hint', 'makensis.exe exited with code 1', null, 'unknown'],
    ['an Error: its message', new Error('fs.copyFile: could not copy'), null, 'unknown'],
    ['a template-build text', 'Node.js / npm is required to build installers.', expect.stringContaining('Node.js / npm is not installed'), 'missing-npm'],
  ])('fails with %s', async (_why, error, hint, hintId) => {
    const s = scriptedRun();
    const build = createInstallerBuild({ runBuild: s.run, now: () => clock });
    const started = build.startBuild(canvas);
    clock += 1499;
    s.fail(error);
    await started;
    const text = error instanceof Error ? error.message : error;
    expect(build.getState()).toMatchObject({ status: 'error', error: text, errorHint: hint, isBuilding: false });
    expect(tracked.at(-1)).toEqual(['installer_build_failed', { duration_seconds: 1, error_hint: hintId }]);
  });

  it('cancels: aborts the step, says so, sends the cancel event and not the failure', async () => {
    const s = scriptedRun();
    const abort = vi.fn(async () => true);
    const build = createInstallerBuild({ runBuild: s.run, abortBuild: abort });
    const started = build.startBuild(canvas);
    await build.abortBuild();
    expect(abort).toHaveBeenCalledTimes(1);
    expect(s.cancelled()).toBe(true);
    expect(build.getState().status).toBe('preparing');
    s.fail(new BuildCancelledError('makensis.exe exited with code 143'));
    await started;
    expect(build.getState()).toMatchObject({
      status: 'error',
      error: 'Build cancelled.',
      errorHint: 'You cancelled the build. Click Build installer to start again.',
    });
    expect(tracked.map((t) => t[0])).toContain('installer_build_cancelled');
    expect(tracked.map((t) => t[0])).not.toContain('installer_build_failed');
  });

  it('sends a cancel that found no step running again when the next step shows itself', async () => {
    const s = scriptedRun();
    const answers = [false, true];
    const abort = vi.fn(async () => answers.shift()!);
    const build = createInstallerBuild({ runBuild: s.run, abortBuild: abort });
    void build.startBuild(canvas);
    await build.abortBuild();
    s.emit('moving', 'Verifying installer...');
    expect(abort).toHaveBeenCalledTimes(1);
    s.emit('building', 'Running makensis.exe');
    await Promise.resolve();
    expect(abort).toHaveBeenCalledTimes(2);
    s.emit('building', 'more output');
    expect(abort).toHaveBeenCalledTimes(2);
  });

  it('keeps a failure text that came before the cancel', async () => {
    const s = scriptedRun();
    const build = createInstallerBuild({ runBuild: s.run, abortBuild: async () => false });
    const started = build.startBuild(canvas);
    await build.abortBuild();
    s.fail('rcedit.exe exited with code 1');
    await started;
    expect(build.getState().error).toBe('rcedit.exe exited with code 1');
  });

  it('ignores start and reset while running, logs a failed abort, resets when done', async () => {
    const s = scriptedRun();
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const build = createInstallerBuild({ runBuild: s.run, abortBuild: () => Promise.reject('gone') });
    const started = build.startBuild(canvas);
    void build.startBuild(canvas);
    expect(s.run).toHaveBeenCalledTimes(1);
    s.emit('building', 'a');
    build.reset();
    expect(build.getState()).toMatchObject({ status: 'building', logLines: [expect.anything()] });
    await build.abortBuild();
    expect(error).toHaveBeenCalledWith('Failed to send abort signal:', 'gone');
    s.fail('x');
    await started;
    build.reset();
    expect(build.getState()).toMatchObject({ status: 'idle', logLines: [], artifactPath: null, error: null, errorHint: null });
    await build.abortBuild();
    expect(error).toHaveBeenCalledTimes(1);
  });

  it('is shared with a view through the hook', async () => {
    const s = scriptedRun();
    const { result } = renderHook(() => useInstallerBuild({ runBuild: s.run }));
    act(() => result.current.startBuild(canvas));
    expect(result.current.isBuilding).toBe(true);
    await act(async () => s.finish('/o.exe'));
    expect(result.current).toMatchObject({ status: 'success', artifactPath: '/o.exe' });
  });

  it('renders the holder of the hook for status changes and only the log view for new lines', async () => {
    const s = scriptedRun();
    const renders = { holder: 0, log: 0 };
    const { result } = renderHook(() => {
      renders.holder++;
      return useInstallerBuild({ runBuild: s.run });
    });
    const log = renderHook(() => {
      renders.log++;
      return useBuildLogLines(result.current.installer);
    });
    act(() => result.current.startBuild(canvas));
    await act(async () => s.emit('building', 'Running makensis.exe'));
    const before = { ...renders };
    await act(async () => {
      for (let i = 1; i <= 3; i++) s.emit('building', `line ${i}`, 'stdout');
    });
    expect(renders.holder).toBe(before.holder);
    expect(renders.log).toBe(before.log + 1);
    expect(log.result.current.map((l) => l.line)).toEqual(['Running makensis.exe', 'line 1', 'line 2', 'line 3']);
    await act(async () => s.finish('/o.exe'));
    expect(renders.holder).toBeGreaterThan(before.holder);
    expect(result.current.status).toBe('success');
  });
});
