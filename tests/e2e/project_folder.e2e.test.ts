/**
 * The library's project folder in the real workbench: canvases made in the page become files
 * in $HOME/Documents/ZOQ Apps Projects, follow renames and deletes, survive restarts and a
 * crash in the middle of a burst of saves; a canvas file given on the command line is imported.
 */
import { execFileSync, spawn } from 'node:child_process';
import { readFileSync, readdirSync, existsSync, writeFileSync, mkdirSync, symlinkSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { inPage, makeSandbox, startProgram, workbenchBinary, workbenchPid, type Program, type Sandbox } from './lib/session';
import { createCanvas } from './lib/workspace';

let program: Program | undefined;
let sandbox: Sandbox | undefined;

const projectsDir = (s: Sandbox) => path.join(s.home, 'Documents', 'ZOQ Apps Projects');

function projectFiles(s: Sandbox): string[] {
  const dir = projectsDir(s);
  return existsSync(dir) ? readdirSync(dir).sort() : [];
}

function readProject(s: Sandbox, name: string): Record<string, unknown> {
  return JSON.parse(readFileSync(path.join(projectsDir(s), name), 'utf8'));
}

async function until<T>(what: string, probe: () => T | Promise<T>, timeoutMs = 20_000): Promise<NonNullable<T>> {
  const end = Date.now() + timeoutMs;
  let last: unknown;
  for (;;) {
    try {
      const value = await probe();
      if (value) return value as NonNullable<T>;
    } catch (error) {
      last = error;
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}${last ? `: ${String(last)}` : ''}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

const sameFiles = (s: Sandbox, expected: string[]) => () => JSON.stringify(projectFiles(s)) === JSON.stringify(expected);

/** The library as the page last stored it. */
async function storedNames(browser: WebdriverIO.Browser): Promise<string[]> {
  return inPage<string[]>(browser, `() => JSON.parse(localStorage.getItem('tovik_canvases_v2') || '[]').map((c) => c.name)`);
}

const budgetShareFile = JSON.stringify(
  {
    schema: 'quillo-desk/canvas@1',
    name: 'Budget.jsx',
    // Complete imports, as a canvas shared from a workbench has them: preparation keeps it as it is.
    code: "import React from 'react';\nexport default function Budget() { return <h1>Budget</h1>; }",
    packaging: { appName: 'Budget', windowTitle: 'Budget', bundleId: 'com.example.budget', iconPath: 'C:\\Users\\sender\\icon.png' },
    category: { name: 'finance', tint: 'sage' },
    sharedAt: '2026-01-01T00:00:00.000Z',
    watermark: null,
  },
  null,
  2,
);

function expectImportedBudget(file: Record<string, unknown>): void {
  expect(file).toMatchObject({
    name: 'Budget.jsx',
    source: 'import',
    categoryId: 'cat-finance',
    category: { name: 'Finance', tint: 'sage' },
    packaging: { appName: 'Budget', windowTitle: 'Budget', bundleId: 'com.example.budget', iconPath: null },
  });
}

/** A later start of the workbench with `file`: it hands the file to the running one and ends. */
async function handOver(s: Sandbox, file: string): Promise<void> {
  const later = spawn(workbenchBinary, [file], { cwd: s.home, env: { ...process.env, ...s.env }, stdio: 'ignore' });
  const ended = await Promise.race([
    new Promise<boolean>((r) => later.once('exit', () => r(true))),
    new Promise<boolean>((r) => setTimeout(() => r(false), 20_000)),
  ]);
  if (!ended) {
    later.kill('SIGKILL');
    throw new Error('the later start did not end after handing its file over');
  }
}

describe('project folder', () => {
  it('writes a new canvas as a file, keeps it across a restart, follows a rename and a delete', async () => {
    sandbox = makeSandbox();
    program = await startProgram({ sandbox });
    await createCanvas(program.browser, 'Sales', 'export default function App() { return <p>Sales</p>; }');

    await until('Sales.zoqapp', sameFiles(sandbox, ['Sales.zoqapp']));
    const written = readProject(sandbox, 'Sales.zoqapp');
    expect(written).toMatchObject({ schema: 'quillo-desk/canvas@1', name: 'Sales.jsx', source: 'paste' });
    expect(String(written.code)).toContain('<p>Sales</p>');

    await program.close();
    program = await startProgram({ sandbox });
    const { browser } = program;
    const card = await browser.$(`[data-testid="canvas-card-${written.id}"]`);
    await card.waitForExist({ timeout: 20_000 });
    expect(projectFiles(sandbox)).toEqual(['Sales.zoqapp']);

    // Rename through the card's field.
    await (await card.$('button=Rename')).click();
    const field = await browser.$('input[aria-label="Rename Sales.jsx"]');
    await field.waitForDisplayed();
    // Typing over a selection: clearing the field through the driver would blur it, which ends the rename.
    await browser.keys(['Control', 'a']);
    await browser.keys('Revenue');
    await browser.keys('Enter');
    await until('the renamed file', sameFiles(sandbox, ['Revenue.zoqapp']));
    expect(readProject(sandbox, 'Revenue.zoqapp')).toMatchObject({ id: written.id, name: 'Revenue' });

    // Delete: the first press arms, the second confirms.
    await (await browser.$('button[aria-label="Delete Revenue"]')).click();
    await (await browser.$('button[aria-label="Confirm delete Revenue"]')).click();
    await until('the file to go', sameFiles(sandbox, []));

    await program.close();
    program = await startProgram({ sandbox });
    await until('the merge', async () => (await storedNames(program!.browser)).length === 0);
    // A pass after the merge (the one that writes a new canvas) would have written a revived one too.
    await createCanvas(program.browser, 'Later', 'export default () => <p>later</p>;');
    await until('the later pass', sameFiles(sandbox, ['Later.zoqapp']));
    expect(await (await program.browser.$(`[data-testid="canvas-card-${written.id}"]`)).isExisting()).toBe(false);
  });

  it('skips a link to /dev/zero and a FIFO in the folder and loads the rest of the library', async () => {
    sandbox = makeSandbox();
    const dir = projectsDir(sandbox);
    mkdirSync(dir, { recursive: true });
    const good = { schema: 'quillo-desk/canvas@1', id: '1700000000000', name: 'Good.jsx', code: 'export default function Good() { return <h1>Good</h1>; }' };
    writeFileSync(path.join(dir, 'Good.zoqapp'), JSON.stringify(good));
    symlinkSync('/dev/zero', path.join(dir, 'zero.zoqapp'));
    execFileSync('mkfifo', [path.join(dir, 'pipe.zoqapp')]);
    program = await startProgram({ sandbox });
    const { browser } = program;
    await until('the folder canvas in the list', async () => (await browser.$('[data-card-id="1700000000000"]')).isExisting());
    // The list taken over from the folder is stored once it has been shown.
    await until('the stored library', async () => (await storedNames(browser)).length > 0);
    expect(await storedNames(browser)).toEqual(['Good.jsx']);
    if (process.env.QUILLO_SCREENSHOT_DIR) await browser.saveScreenshot(path.join(process.env.QUILLO_SCREENSHOT_DIR, 'special-files.png'));
    // The page stays responsive and the special files are left as they are.
    expect(await inPage<number>(browser, '() => document.querySelectorAll("[data-card-id]").length')).toBe(1);
    await until('the folder after the first pass', sameFiles(sandbox, ['Good.zoqapp', 'pipe.zoqapp', 'zero.zoqapp']));
  });

  it('imports a canvas file given on the command line of a later start', async () => {
    sandbox = makeSandbox();
    const shared = path.join(sandbox.home, 'Budget.zoqapp');
    writeFileSync(shared, budgetShareFile);
    program = await startProgram({ sandbox });
    // The store is listening once it has read the folder (it creates it).
    await until('the projects folder', () => existsSync(projectsDir(sandbox!)));
    await handOver(sandbox, shared);
    await until('the imported file', sameFiles(sandbox, ['Budget.zoqapp']));
    expectImportedBudget(readProject(sandbox, 'Budget.zoqapp'));
    await until('the stored library', async () => (await storedNames(program!.browser)).includes('Budget.jsx'));

    // The same file again: an equal canvas is selected, none added. Files are opened in the order
    // they arrive, so once a second, different file is in, the first one has been handled.
    await handOver(sandbox, shared);
    const other = path.join(sandbox.home, 'Other.zoqapp');
    writeFileSync(other, budgetShareFile.replace('"Budget.jsx"', '"Other.jsx"'));
    await handOver(sandbox, other);
    await until('the second file', async () => (await storedNames(program!.browser)).includes('Other.jsx'));
    expect((await storedNames(program.browser)).sort()).toEqual(['Budget.jsx', 'Other.jsx']);
  });

  // The first start sends its file 1.5 s after start, often before the page listens: the
  // shell holds it until the page's bridge is up and the bridge until the first listener.
  it('imports a canvas file given on the command line of the first start', async () => {
    sandbox = makeSandbox();
    const shared = path.join(sandbox.home, 'Budget.zoqapp');
    writeFileSync(shared, budgetShareFile);
    program = await startProgram({ sandbox, args: [shared] });
    await until('the imported file', sameFiles(sandbox, ['Budget.zoqapp']));
    expectImportedBudget(readProject(sandbox, 'Budget.zoqapp'));
  });

  it('imports a file named relative to the folder the first start runs in', async () => {
    sandbox = makeSandbox();
    const downloads = path.join(sandbox.home, 'Downloads');
    mkdirSync(downloads, { recursive: true });
    writeFileSync(path.join(downloads, 'Budget.zoqapp'), budgetShareFile);
    program = await startProgram({ sandbox, args: ['Budget.zoqapp'], cwd: downloads });
    await until('the imported file', sameFiles(sandbox, ['Budget.zoqapp']));
    expectImportedBudget(readProject(sandbox, 'Budget.zoqapp'));
  });

  it('keeps every canvas and leaves only whole files after a crash in a burst of saves', async () => {
    sandbox = makeSandbox();
    program = await startProgram({ sandbox });
    await createCanvas(program.browser, 'Before', 'export default () => <p>before</p>;');
    await until('the first file', sameFiles(sandbox, ['Before.zoqapp']));

    // A burst: many files opened at once, each a new canvas and a write pass.
    const incoming = path.join(sandbox.home, 'incoming');
    mkdirSync(incoming);
    const paths = Array.from({ length: 40 }, (_, i) => {
      const p = path.join(incoming, `burst-${String(i).padStart(2, '0')}.jsx`);
      writeFileSync(p, `export default () => <p>${'x'.repeat(20_000)} ${i}</p>;`);
      return p;
    });
    await inPage(
      program.browser,
      `(paths) => { for (const p of paths) window.__QUILLO__.invoke('event.emit', { event: 'open-file', payload: p }); return null; }`,
      paths,
    );
    await until('the burst to reach the folder', () => projectFiles(sandbox!).length > 3, 20_000);
    process.kill(workbenchPid(program), 'SIGKILL');
    await program.close();
    program = undefined;

    // A write cut short leaves at most a hidden temporary file; every canvas file is whole.
    const filesAfterCrash = projectFiles(sandbox).filter((name) => name.endsWith('.zoqapp'));
    expect(projectFiles(sandbox).filter((name) => !name.endsWith('.zoqapp')).every((name) => /^\..*\.tmp$/.test(name))).toBe(true);
    for (const name of filesAfterCrash) expect(() => readProject(sandbox!, name), `${name} parses`).not.toThrow();

    program = await startProgram({ sandbox });
    await until('the merged library', async () => (await storedNames(program!.browser)).includes('Before.jsx'));
    const names: string[] = await until('every canvas with a file', async () => {
      const stored = await storedNames(program!.browser);
      return filesAfterCrash.every((file) => stored.includes(readProject(sandbox!, file).name as string)) ? stored : undefined;
    });
    expect(names).toContain('Before.jsx');
    // The restart clears temporary files; its first pass leaves a file per canvas, each whole.
    await until('a file per canvas and no temporary file', () => {
      const files = projectFiles(sandbox!);
      return files.length === names.length && files.every((name) => name.endsWith('.zoqapp'));
    });
    for (const name of projectFiles(sandbox)) expect(() => readProject(sandbox!, name)).not.toThrow();
  });
});
