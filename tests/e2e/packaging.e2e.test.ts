// Installer packaging in the real workbench: staging through the page API, the native runner
// with our rcedit and Debian's makensis, the installer listed with 7z, cancel of a running step.
import { execFileSync } from 'node:child_process';
import { chmodSync, mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { bundlePackagingUnderTest, loadPageModule } from './lib/pageModule';
import { buildDir, inPage, makeSandbox, startProgram, type Program, type Sandbox } from './lib/session';
import { createCanvas } from './lib/workspace';

const resourceDir = path.join(buildDir, 'workbench');
const rcedit = path.join(resourceDir, 'tools', 'rcedit.exe');
// A 2 x 2 PNG.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAYAAABytg0kAAAAEUlEQVR42mM4YaTxH4QZYAwAS4AIhTKklSkAAAAASUVORK5CYII=',
  'base64',
);

let program: Program | undefined;
let sandbox: Sandbox | undefined;
let underTest: string;

beforeAll(async () => {
  underTest = await bundlePackagingUnderTest();
});

async function start(env: Record<string, string> = {}, box: Sandbox = makeSandbox()): Promise<Program> {
  sandbox = box;
  program = await startProgram({ sandbox, env });
  await loadPageModule(program.browser, underTest);
  return program;
}

/** The canvas record the store keeps for the canvas named `name`. */
async function storedCanvas(browser: WebdriverIO.Browser, name: string): Promise<Record<string, any>> {
  await browser.waitUntil(async () =>
    inPage<boolean>(browser, `(n) => (JSON.parse(localStorage.getItem('tovik_canvases_v2') || '[]')).some((c) => c.name === n)`, name),
  );
  return inPage(browser, `(n) => JSON.parse(localStorage.getItem('tovik_canvases_v2')).find((c) => c.name === n)`, name);
}

function running(pid: number): boolean {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2)[0] !== 'Z';
  } catch {
    return false;
  }
}

/** 7z's listing of an archive: the file names, without the installer's own plug-ins. */
function installedFiles(installer: string): string[] {
  const out = execFileSync('7z', ['l', '-slt', installer], { encoding: 'utf8' });
  return [...out.matchAll(/^Path = (.*)$/gm)]
    .map((m) => m[1])
    .slice(1)
    .filter((name) => !name.startsWith('$PLUGINSDIR'))
    .sort();
}

describe('installer packaging', () => {
  it('builds a real installer from a canvas record, with its icon and version strings', async () => {
    const { browser } = await start();
    const icon = path.join(sandbox!.home, 'Pictures', 'logo.png');
    mkdirSync(path.dirname(icon), { recursive: true });
    writeFileSync(icon, PNG);
    await createCanvas(browser, 'Budget Tracker', 'export default function App() { return <p>Budget</p>; }');
    const record = await storedCanvas(browser, 'Budget Tracker.jsx');
    const canvas = { ...record, packaging: { ...record.packaging, appName: 'Budget Tracker', bundleId: 'com.example.budget', iconPath: icon } };

    const result = await inPage<{ artifactPath: string; buildDir: string; lines: string[] }>(
      browser,
      `async (canvas) => {
         const lines = [];
         const result = await window.__packagingUnderTest.runBuild(canvas, { onProgress: (e) => lines.push(e.phase + '|' + e.line) });
         return { ...result, lines };
       }`,
      canvas,
    );
    const cache = path.join(sandbox!.env.XDG_CACHE_HOME, 'com.brevaneworks.zoqapps');
    expect(result.buildDir).toMatch(new RegExp(`^${cache}/packages/budgettracker-\\d+$`));
    expect(result.artifactPath).toBe(path.join(result.buildDir, 'out', 'BudgetTracker-setup.exe'));
    expect(result.lines.filter((l) => l.includes('|Running '))).toEqual([
      'preparing|Running rcedit.exe',
      'preparing|Running rcedit.exe',
      'building|Running makensis.exe',
    ]);

    expect(installedFiles(result.artifactPath)).toEqual(['BudgetTracker.exe', 'app-icon.ico', 'manifest.json', 'uninstall.exe']);
    const staged = path.join(result.buildDir, 'app');
    const manifest = readFileSync(path.join(staged, 'manifest.json'));
    const extracted = execFileSync('7z', ['e', '-so', result.artifactPath, 'manifest.json']);
    expect(extracted.equals(manifest)).toBe(true);
    expect(JSON.parse(String(manifest))).toMatchObject({ appName: 'Budget Tracker', iconPath: 'logo.png' });

    const exe = path.join(staged, 'BudgetTracker.exe');
    expect(statSync(exe).mode & 0o111).not.toBe(0);
    const version = (key: string) => execFileSync(rcedit, [exe, '--get-version-string', key], { encoding: 'utf8' }).trim();
    expect([version('ProductName'), version('FileDescription')]).toEqual(['Budget Tracker', 'Budget Tracker']);
    expect(readFileSync(exe).includes(PNG)).toBe(true);

    const log = readFileSync(path.join(cache, 'build-log.txt'), 'utf8');
    expect(log.split('\n')[0]).toMatch(/^\[\d{4}-\d\d-\d\dT[\d:.]+Z\] \(init\/info\) Build log: /);
    expect(log).toMatch(new RegExp(`\\(success/info\\) ${result.artifactPath}\\n$`));

    // The staged app folder runs on its own: the runtime reads its manifest.
    await program!.close();
    program = await startProgram({ binary: exe, sandbox: sandbox! });
    expect(await inPage(program.browser, `() => window.__QUILLO__.invoke('read_manifest')`)).toBe(String(manifest));
  });

  it('streams a step that prints 200,000 lines: every line reaches the page, in order, before the answer', async () => {
    const box = makeSandbox();
    const standIns = path.join(box.root, 'bin');
    mkdirSync(standIns, { recursive: true });
    // The lines, then the installer its staged script names, so the build succeeds.
    writeFileSync(
      path.join(standIns, 'makensis'),
      `#!/bin/sh\nfor a; do nsi=$a; done\nseq 1 200000\necho done >&2\nout=$(sed -n 's/^OutFile "\\(.*\\)"\\r*$/\\1/p' "$nsi")\n: > "$out"\n`,
    );
    chmodSync(path.join(standIns, 'makensis'), 0o755);
    const { browser } = await start({ PATH: `${standIns}:${process.env.PATH}` }, box);
    await createCanvas(browser, 'Chatty', 'export default () => <p>chatty</p>;');
    const canvas = await storedCanvas(browser, 'Chatty.jsx');

    const result = await inPage<{ lines: number; inOrder: boolean; stderr: string[]; answer: string; installerPath: string }>(
      browser,
      `async (canvas) => {
         const staged = await window.__packagingUnderTest.stagePackage(canvas);
         let lines = 0, inOrder = true;
         const stderr = [];
         const unlisten = await window.__QUILLO__.listen('build_progress', ({ payload }) => {
           if (payload.stream === 'stderr') stderr.push(payload.line);
           else if (payload.stream === 'stdout') inOrder = inOrder && payload.line === String(++lines);
         });
         const answer = await window.__QUILLO__.invoke('package_canvas', { steps: staged.steps, installerPath: staged.installerPath });
         // Counted when the answer came: what arrived after it does not count.
         const atAnswer = lines;
         unlisten();
         return { lines: atAnswer, inOrder, stderr, answer, installerPath: staged.installerPath };
       }`,
      canvas,
    );
    expect(result).toMatchObject({ lines: 200000, inOrder: true, stderr: ['done'] });
    expect(result.answer).toBe(result.installerPath);
  }, 120_000);

  it('cancels a running makensis: its process group ends and the build says so', async () => {
    const box = makeSandbox();
    const standIns = path.join(box.root, 'bin');
    const pidFile = path.join(standIns, 'sleeper.pid');
    mkdirSync(standIns, { recursive: true });
    writeFileSync(
      path.join(standIns, 'makensis'),
      `#!/bin/sh\necho "compiling $1"\nsleep 300 &\necho $! > '${pidFile}'\necho "still compiling"\nwait\n`,
    );
    chmodSync(path.join(standIns, 'makensis'), 0o755);
    const { browser } = await start({ PATH: `${standIns}:${process.env.PATH}` }, box);
    await createCanvas(browser, 'Slow', 'export default () => <p>slow</p>;');
    const canvas = await storedCanvas(browser, 'Slow.jsx');

    await inPage(browser, `(canvas) => { window.__build = window.__packagingUnderTest.createInstallerBuild(); window.__build.startBuild(canvas); }`, canvas);
    const state = () => inPage<any>(browser, `() => window.__build.getState()`);
    await browser.waitUntil(async () => (await state()).logLines.some((l: any) => l.line === 'still compiling'), { timeout: 60_000 });
    const sleeper = Number(readFileSync(pidFile, 'utf8'));
    await inPage(browser, `() => window.__build.abortBuild()`);
    await browser.waitUntil(async () => (await state()).status === 'error', { timeout: 30_000 });

    expect(await state()).toMatchObject({
      error: 'Build cancelled.',
      errorHint: 'You cancelled the build. Click Build installer to start again.',
      isBuilding: false,
    });
    const events = (await inPage<[string][]>(browser, `() => window.__trackedEvents`)).map((e) => e[0]);
    expect(events).toContain('installer_build_cancelled');
    expect(events).not.toContain('installer_build_failed');
    // Ended with the step's group (a zombie until someone reaps it counts as ended).
    await browser.waitUntil(async () => !running(sleeper), { timeout: 10_000, timeoutMsg: `process ${sleeper} of the step still runs` });
    const log = readFileSync(path.join(sandbox!.env.XDG_CACHE_HOME, 'com.brevaneworks.zoqapps', 'build-log.txt'), 'utf8');
    expect(log).toMatch(/\(error\/stderr\) PACKAGING FAILED: makensis\.exe exited with code -?\d+\n$/);
  });
});
