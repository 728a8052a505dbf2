// The whole way a user's app takes: the workbench packages a canvas (real makensis), the
// installer is unpacked with 7z, and the unpacked runtime shows the canvas beside its manifest.
import { execFileSync } from 'node:child_process';
import { chmodSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { bundlePackagingUnderTest, loadPageModule } from './lib/pageModule';
import { inPage, makeSandbox, startProgram, type Program, type Sandbox } from './lib/session';
import { createCanvas } from './lib/workspace';
import { invoke, solidPng } from './lib/runtimeApp';

let program: Program | undefined;
let sandbox: Sandbox | undefined;
let underTest: string;

beforeAll(async () => {
  underTest = await bundlePackagingUnderTest();
});

const CANVAS = `import { Star } from 'lucide-react';
export default function Budget() {
  return <main className="p-6"><h1 className="text-2xl font-bold">Budget</h1><Star /></main>;
}`;

describe('a packaged app, unpacked from its installer', () => {
  it('shows its canvas with the splash and its title; smoke mode reports READY and the heading', async () => {
    sandbox = makeSandbox();
    program = await startProgram({ sandbox });
    await loadPageModule(program.browser, underTest);
    const icon = path.join(sandbox.home, 'Pictures', 'logo.png');
    mkdirSync(path.dirname(icon), { recursive: true });
    writeFileSync(icon, solidPng(64, [174, 48, 39, 255]));
    await createCanvas(program.browser, 'Budget', CANVAS);
    await program.browser.waitUntil(async () =>
      inPage<boolean>(program!.browser, `() => JSON.parse(localStorage.getItem('tovik_canvases_v2') || '[]').some((c) => c.name === 'Budget.jsx')`),
    );
    const record = await inPage<Record<string, any>>(program.browser, `() => JSON.parse(localStorage.getItem('tovik_canvases_v2')).find((c) => c.name === 'Budget.jsx')`);
    const canvas = { ...record, packaging: { ...record.packaging, appName: 'Budget Tracker', bundleId: 'com.example.budget', iconPath: icon } };
    const { artifactPath } = await inPage<{ artifactPath: string }>(program.browser, `(c) => window.__packagingUnderTest.runBuild(c, {})`, canvas);
    await program.close();

    const unpacked = path.join(sandbox.root, 'Budget Tracker');
    execFileSync('7z', ['x', '-y', `-o${unpacked}`, artifactPath], { stdio: 'ignore' });
    const exe = path.join(unpacked, 'BudgetTracker.exe');
    chmodSync(exe, 0o755); // 7z keeps no Unix modes
    program = await startProgram({ binary: exe, sandbox });
    const { browser } = program;
    const splash = await inPage<string>(browser, `() => new Promise((resolve) => {
      const look = () => { const s = document.querySelector('[data-testid="attribution-splash"]'); s ? resolve(s.textContent) : setTimeout(look, 5); };
      look();
    })`);
    expect(splash).toBe('Built withZOQ Apps by zoqapps.com');
    await browser.$('h1').waitForExist({ timeout: 60_000 });
    await browser.$('main svg.lucide-star').waitForExist({ timeout: 60_000 });
    const written = JSON.parse(readFileSync(path.join(unpacked, 'manifest.json'), 'utf8'));
    expect(written.appName).toBe('Budget Tracker');
    const title = written.windowTitle || written.appName;
    expect(await browser.getTitle()).toBe(title);
    await browser.waitUntil(async () => (await invoke(program!, 'window.title')) === title, { timeout: 10_000 });
    // Offline: only the runtime's own copies were asked for.
    const scripts = await inPage<string[]>(browser, `() => [...document.querySelectorAll('script[src]')].map((s) => s.src)`);
    expect(scripts.every((s) => s.startsWith('quillo://app/'))).toBe(true);
    await program.close();

    writeFileSync(path.join(unpacked, 'manifest.json'), JSON.stringify({ ...written, smoke: true }));
    program = await startProgram({ binary: exe, sandbox });
    await program.browser.waitUntil(async () => (await invoke(program!, 'window.title')) === 'READY Budget', { timeout: 60_000 });
    expect(await program.browser.$('[data-testid="attribution-splash"]').isExisting()).toBe(false);
  }, 400_000);
});
