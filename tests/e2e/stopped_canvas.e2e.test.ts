// A canvas that never returns or takes memory without bound, in the real window: the shell ends
// the web process, and the page (then and after a restart of the program) shows that canvas
// stopped instead of running it again; the library stays whole and the other canvases render.
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { waitForPageLog } from './lib/pageLog';
import { inPage, makeSandbox, startProgram, workbenchPid, type Program, type Sandbox } from './lib/session';
import { createCanvas } from './lib/workspace';

let program: Program | undefined;
let sandbox: Sandbox | undefined;

type Browser = WebdriverIO.Browser;

/** Ends the program as a user would whose window no longer answers the driver. */
async function endProgram(p: Program): Promise<void> {
  const pid = workbenchPid(p);
  await p.close();
  try {
    process.kill(pid, 'SIGTERM');
  } catch {
    return; // Already gone with its driver.
  }
  const started = Date.now();
  while (existsSync(`/proc/${pid}`) && readFileSync(`/proc/${pid}/stat`, 'utf8').split(' ')[2] !== 'Z') {
    if (Date.now() - started > 15_000) throw new Error('the workbench did not exit');
    await new Promise((r) => setTimeout(r, 100));
  }
}

/** The newest render-log entry names `file` as rendered. */
async function waitForRendered(browser: Browser, file: string): Promise<void> {
  await browser.waitUntil(
    () =>
      inPage<boolean>(
        browser,
        `(f) => { const log = JSON.parse(localStorage.getItem('quillo_load_log_v1') || '[]'); return log.length > 0 && log[0].file === f && log[0].status === 'rendered'; }`,
        file,
      ),
    { timeout: 60_000, timeoutMsg: `${file} did not render` },
  );
}

const storedNames = (browser: Browser) =>
  inPage<string[]>(browser, `() => JSON.parse(localStorage.getItem('tovik_canvases_v2') || '[]').map((c) => c.name).sort()`);

interface Case {
  code: string;
  /** What the user does once the canvas is in the library. */
  trigger?: (browser: Browser) => Promise<void>;
  env: Record<string, string>;
  reason: 'unresponsive' | 'memory';
}

const HUNG = { QUILLO_TEST_UNRESPONSIVE_MS: '4000' };

const cases: [string, Case][] = [
  ['spins while rendering', { code: 'export default function Spin() { while (true) {} }', env: HUNG, reason: 'unresponsive'}],
  [
    'spins on a click',
    {
      code: 'export default () => <button id="spin" onClick={() => { while (true) {} }}>x</button>;',
      trigger: async (browser) => {
        await waitForRendered(browser, 'Spin.jsx');
        await browser.switchFrame(await browser.$('#canvas-iframe'));
        await (await browser.$('#spin')).waitForExist({ timeout: 30_000 });
        // Clicked from a timer: the driver's own click would wait for the page that never answers.
        await browser.execute(`setTimeout(() => document.getElementById('spin').click(), 50)`);
      },
      env: HUNG,
      reason: 'unresponsive',
    },
  ],
  [
    'takes memory without bound',
    {
      code: `export default function Spin() {
        const kept = [];
        setInterval(() => { for (let i = 0; i < 16; i++) kept.push(new Float64Array(1 << 20).fill(i + 1)); }, 5);
        return <p>hog</p>;
      }`,
      env: { QUILLO_TEST_WEB_MEMORY_LIMIT_MB: '1024' },
      reason: 'memory',
    },
  ],
];

describe('a canvas that never returns', () => {
  it.each(cases)('%s: stopped, kept, and not run again on its own', async (_why, { code, trigger, env, reason }) => {
    sandbox = makeSandbox();
    const log = path.join(sandbox.root, 'page.log');
    program = await startProgram({ sandbox, env: { QUILLO_TEST_PAGE_LOG: log, ...env } });
    const { browser } = program;
    await createCanvas(browser, 'Good', 'export default () => <p id="good">good</p>;');
    await waitForRendered(browser, 'Good.jsx');
    await createCanvas(browser, 'Spin', code);
    await trigger?.(browser);
    const stoppedAt = Date.now();
    // The shell ended the web process; the page loaded again is told why and calls the shell.
    await waitForPageLog(log, new RegExp(`^2 event web-process-restarted \\{"reason":"${reason}"\\}$`), 30_000);
    // It has heard the shell (it asks once it listens): the stopped canvas is known to it.
    await waitForPageLog(log, /^2 call path\.sep$/, 15_000);
    console.log(`${reason}: the workbench answered again ${((Date.now() - stoppedAt) / 1000).toFixed(1)} s after the canvas was run`);

    // The WebDriver session ended with the web process: the user starts the program again.
    await endProgram(program);
    program = await startProgram({ sandbox });
    const again = program.browser;
    const runAgain = await again.$('button=Run again');
    await runAgain.waitForDisplayed({ timeout: 30_000 });
    // Every later start too: the canvas did not finish last time, so it is not run.
    expect(await (await again.$('[data-testid="canvas-stopped"]')).getText()).toContain('\u201cSpin\u201d did not finish rendering last time, so it was not run again.');
    expect(await storedNames(again)).toEqual(['Good.jsx', 'Spin.jsx']);
    await (await again.$('//*[@data-card-id][contains(., "Good")]')).click();
    await waitForRendered(again, 'Good.jsx');
  });
});
