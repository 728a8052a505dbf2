/**
 * Starts one of our programs under WebKitWebDriver and hands back a webdriverio session on its
 * window "main". Every session runs in a sandbox of its own: temporary HOME and XDG folders,
 * so tests never see the developer's library or each other's.
 */
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { remote } from 'webdriverio';

export const buildDir = process.env.QUILLO_BUILD_DIR ?? path.resolve('build');
export const workbenchBinary = path.join(buildDir, 'workbench', 'quillo');
export const runtimeBinary = path.join(buildDir, 'runtime', 'quillo_runtime');

// What the running test started, ended after it (lib/endAfterEach.ts). What a file starts for
// all its tests (in beforeAll) is the file's own to end.
let testRunning = false;
const startedByTest: (Sandbox | Program)[] = [];

export function beginTest(): void {
  testRunning = true;
}

/** Ends every program and removes every sandbox the test started, the latest first. */
export async function endTestStarts(): Promise<void> {
  testRunning = false;
  for (const started of startedByTest.splice(0).reverse()) {
    if ('close' in started) await started.close();
    else started.remove();
  }
}

export interface Sandbox {
  root: string;
  home: string;
  env: Record<string, string>;
  remove(): void;
}

/** A fresh HOME with its XDG folders; `xdg-user-dirs` is absent, so Documents is $HOME/Documents. */
export function makeSandbox(): Sandbox {
  const root = mkdtempSync(path.join(os.tmpdir(), 'quillo-e2e-'));
  const home = path.join(root, 'home');
  const dirs = {
    HOME: home,
    XDG_DATA_HOME: path.join(home, '.local', 'share'),
    XDG_CACHE_HOME: path.join(home, '.cache'),
    XDG_CONFIG_HOME: path.join(home, '.config'),
    XDG_RUNTIME_DIR: path.join(root, 'run'),
  };
  for (const d of Object.values(dirs)) mkdirSync(d, { recursive: true, mode: 0o700 });
  // The web view's helper processes may still be finishing their caches when a test ends.
  const env = { ...dirs, MESA_SHADER_CACHE_DISABLE: 'true' };
  const sandbox = { root, home, env, remove: () => rmSync(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 }) };
  if (testRunning) startedByTest.push(sandbox);
  return sandbox;
}

async function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address() as { port: number };
      server.close(() => resolve(port));
    });
  });
}

export interface Program {
  browser: WebdriverIO.Browser;
  driver: ChildProcess;
  /** Ends the session (the program exits with its window) and the driver. */
  close(): Promise<void>;
}

export interface StartOptions {
  binary?: string;
  args?: string[];
  sandbox: Sandbox;
  env?: Record<string, string>;
  cwd?: string;
  /** The workbench's first-run welcome: ended at start (the default), or kept for the test. */
  welcome?: 'dismiss' | 'keep';
}

/**
 * Ends the first-run welcome the way a user does ("Skip", then "Got it" on the analytics
 * notice), so a test starts in the workspace. Both are rendered with the top bar, so once it is
 * there their absence is certain.
 */
export async function dismissWelcome(browser: WebdriverIO.Browser): Promise<void> {
  await (await browser.$('nav[aria-label="App actions"]')).waitForExist({ timeout: 30_000 });
  const onboarding = await browser.$('[data-testid="onboarding"]');
  if (await onboarding.isExisting()) await (await onboarding.$('button=Skip')).click();
  const notice = await browser.$('[data-testid="telemetry-notice"]');
  if (await notice.isExisting()) await (await notice.$('button=Got it')).click();
}

export async function startProgram({ binary = workbenchBinary, args = [], sandbox, env = {}, cwd, welcome = 'dismiss' }: StartOptions): Promise<Program> {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
    cwd: cwd ?? sandbox.home,
    // A loaded test machine can keep a start busy for seconds: the hang watchdog waits longer
    // here than for users, unless a test sets its own limit.
    env: { ...process.env, ...sandbox.env, QUILLO_AUTOMATION: '1', QUILLO_TEST_UNRESPONSIVE_MS: '60000', ...env },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let driverLog = '';
  driver.stderr?.on('data', (d) => (driverLog += String(d)));
  try {
    const browser = await remote({
      hostname: '127.0.0.1',
      port,
      logLevel: 'error',
      connectionRetryCount: 20,
      connectionRetryTimeout: 30_000,
      capabilities: {
        'webkitgtk:browserOptions': { binary, args },
      } as WebdriverIO.Capabilities,
    });
    let closed: Promise<void> | undefined;
    const program: Program = {
      browser,
      driver,
      // Once only: a test may end its program itself before the end of the test does.
      close: () =>
        (closed ??= (async () => {
          await browser.deleteSession().catch(() => {});
          driver.kill('SIGTERM');
          await new Promise((r) => (driver.exitCode !== null || driver.signalCode !== null ? r(null) : driver.once('exit', r)));
        })()),
    };
    if (testRunning) startedByTest.push(program);
    // Any build's workbench (a bench starts another build's beside this one).
    if (path.basename(binary) === path.basename(workbenchBinary) && welcome === 'dismiss') await dismissWelcome(browser);
    return program;
  } catch (e) {
    driver.kill('SIGKILL');
    throw new Error(`could not start ${binary} under WebKitWebDriver: ${String(e)}\n${driverLog}`, { cause: e });
  }
}

/** Runs `fn` in the page and returns its result; `fn` may return a Promise. */
export async function inPage<T>(browser: WebdriverIO.Browser, fn: string, ...args: unknown[]): Promise<T> {
  return browser.executeAsync(
    `const done = arguments[arguments.length - 1];
     Promise.resolve().then(() => (${fn})(...Array.from(arguments).slice(0, -1)))
       .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error && error.message || error) }));`,
    ...args,
  ).then((answer) => {
    const r = answer as { ok: boolean; value?: unknown; error?: string };
    if (!r.ok) throw new Error(r.error);
    return r.value as T;
  });
}

/** The workbench process that the driver started for this session (the driver's child). */
export function workbenchPid(p: Program): number {
  const children = readFileSync(`/proc/${p.driver.pid}/task/${p.driver.pid}/children`, 'utf8').trim().split(/\s+/).map(Number);
  const pid = children.find((child) => {
    try {
      return path.basename(readFileSync(`/proc/${child}/cmdline`, 'utf8').split('\0')[0]) === 'quillo';
    } catch {
      return false;
    }
  });
  if (!pid) throw new Error('the workbench process was not found under the driver');
  return pid;
}

/** Opens a canvas frame page (`id`) in the workbench page and switches the session into it. */
export async function enterCanvasFrame(browser: WebdriverIO.Browser, id = 'canvas'): Promise<void> {
  await inPage(
    browser,
    `(id) => new Promise((resolve) => {
      const frame = document.createElement('iframe');
      frame.id = id;
      frame.src = 'quillo://canvas/canvas-runtime/index.html';
      frame.onload = () => resolve(null);
      document.body.appendChild(frame);
    })`,
    id,
  );
  await browser.switchFrame(await browser.$(`#${id}`));
}
