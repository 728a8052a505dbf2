import { describe, expect, it } from 'vitest';
import { BUILD_ERROR_PATTERNS, buildErrorHint } from './buildHints';
import { BuildStatus, buildStatusLabel, buildStatusTone, isRunningStatus, statusForPhase } from './buildStatus';

const valid = { valid: true, errors: [] };
const invalid = (n: number) => ({ valid: false, errors: Array.from({ length: n }, (_, i) => `e${i}`) });

describe('build status', () => {
  it('is a frozen set of seven', () => {
    expect(Object.isFrozen(BuildStatus)).toBe(true);
    expect(Object.values(BuildStatus)).toEqual(['idle', 'preparing', 'installing', 'building', 'moving', 'success', 'error']);
    expect(Object.values(BuildStatus).filter(isRunningStatus)).toEqual(['preparing', 'installing', 'building', 'moving']);
    expect(['init', 'success', 'error', 'x', null].map(statusForPhase)).toEqual([null, null, null, null, null]);
  });

  it.each([
    ['preparing', valid, 'Staging\u2026', 'neutral'],
    ['installing', valid, 'Stamping\u2026', 'neutral'],
    ['building', invalid(1), 'Building installer\u2026', 'error'],
    ['moving', valid, 'Finalizing\u2026', 'neutral'],
    ['success', invalid(2), 'Installer ready', 'success'],
    ['error', valid, 'Build failed', 'error'],
    ['idle', valid, 'Ready', 'neutral'],
    ['idle', invalid(1), '1 error', 'error'],
    ['idle', invalid(3), '3 errors', 'error'],
  ] as const)('%s %j', (status, validation, label, tone) => {
    expect(buildStatusLabel(status, validation)).toBe(label);
    expect(buildStatusTone(status, validation)).toBe(tone);
  });
});

describe('build error hints', () => {
  it.each([
    ['Node.js / npm is required to build installers.', 'missing-npm'],
    ['spawn ENOENT while starting npm', 'missing-npm'],
    ["'npm' is not recognized as an internal command", 'missing-npm'],
    ['enoent npm', 'unknown'],
    ['The CMake toolchain is required to build installers.', 'missing-cmake'],
    ['bash: line 1: command not found: CMAKE', 'missing-cmake'],
    ['Microsoft Edge WEBVIEW2 missing', 'missing-webview2'],
    ['error: Linker `cc` not found', 'missing-cpp-toolchain'],
    ['LINK.EXE was not found', 'missing-cpp-toolchain'],
    ['install visual studio 2022 build tools', 'missing-cpp-toolchain'],
    ['No installer artifact found in target', 'no-installer-artifact'],
    ['Build cancelled.', 'build-cancelled'],
    ['makensis.exe exited with code 1', 'unknown'],
  ])('%j → %s', (text, id) => {
    const hint = buildErrorHint(text);
    expect(hint.id).toBe(id);
    expect(hint.hint).toBe(BUILD_ERROR_PATTERNS.find((row) => row.id === id)?.hint ?? null);
  });

  it('gives nothing for an empty text', () => expect(buildErrorHint('')).toEqual({ id: null, hint: null }));
});
