// @vitest-environment node
// Generated scripts compiled by the real installer compiler (Debian's makensis).
import { execFile } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { afterAll, describe, expect, it } from 'vitest';
import { appBaseName, executableName, installerFileName } from './manifest';
import { buildNsisScript } from './nsisScript';
import { pngToIco } from './pngToIco';

const run = promisify(execFile);
const root = mkdtempSync(path.join(os.tmpdir(), 'quillo-nsis-'));
afterAll(() => rmSync(root, { recursive: true, force: true }));

const PNG_1X1 = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  'base64',
);

async function compile(appName: string, withIcon: boolean) {
  const dir = mkdtempSync(path.join(root, 'pkg-'));
  const staging = path.join(dir, 'app');
  const out = path.join(dir, 'out');
  mkdirSync(staging);
  mkdirSync(out);
  const base = appBaseName(appName);
  writeFileSync(path.join(staging, executableName(base)), 'runtime');
  writeFileSync(path.join(staging, 'manifest.json'), '{}');
  let icon: string | null = null;
  if (withIcon) {
    icon = path.join(staging, 'app-icon.ico');
    writeFileSync(icon, pngToIco(PNG_1X1));
  }
  const installer = path.join(out, installerFileName(base));
  const script = path.join(dir, 'installer.nsi');
  writeFileSync(script, buildNsisScript({ appName, exeName: executableName(base), stagingDir: staging, outFile: installer, iconIco: icon }));
  const result = await run('makensis', ['-V2', script]).catch((e) => e);
  return { result, installer };
}

describe.concurrent('generated installer scripts compile with makensis', () => {
  it.each([
    ['Budget Tracker', true],
    ['Say "Hi" \'there\'', false],
    ['Leak $%HOME% ${NSISDIR} $0 $INSTDIR $$', true],
    ['back\\slash\\', false],
    ['100% %TEMP% %%', false],
    ['Line\nBreak\r\nand\ttab', true],
    ['Übersicht — 日本語 😀', false],
    ['x'.repeat(64), false],
    ['My*App? <a> |b| c:d /e', false],
    ['"', false],
    ['***???', false],
    ['\u0001\u0002', false],
    ['!define X', false],
    ['; comment # too', false],
  ])('%j', async (appName, withIcon) => {
    const { result, installer } = await compile(appName, withIcon);
    expect(result.code ?? 0, String(result.stdout ?? '') + String(result.stderr ?? '')).toBe(0);
    expect(statSync(installer).size).toBeGreaterThan(0);
  }, 30_000);
});
