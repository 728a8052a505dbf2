// The built workbench page in headless Chromium: layout at the responsive steps, the look, and
// files dropped on the renderer area as real drag-and-drop events.
import { execFile } from 'node:child_process';
import fs from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, type TestBrowser } from '@quillo/common/testing/chromium';
import { frameOriginEnv, startTwoOriginServer, type TwoOriginServer } from '@quillo/common/testing/staticServer';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const run = promisify(execFile);

let dist: string;
let server: TwoOriginServer;
let browser: TestBrowser;

beforeAll(async () => {
  dist = await fs.mkdtemp(path.join(os.tmpdir(), 'quillo-shell-dist-'));
  server = await startTwoOriginServer({ dist });
  // After the servers listen: the frame page runs only on the origins it was built for.
  await run(process.execPath, [path.join(root, 'scripts/build.mjs'), '--outDir', dist], { cwd: root, env: { ...process.env, ...frameOriginEnv(server) } });
  browser = await launchChromium();
}, 180_000);

afterAll(async () => {
  await browser?.close();
  await server?.close();
  if (dist) await fs.rm(dist, { recursive: true, force: true });
});

async function openPage(width: number, height = 800): Promise<Page> {
  const page = await browser.newPage();
  await page.setViewportSize({ width, height });
  await page.goto(server.app.url('/index.html'));
  // A returning user: the first-run welcome and the analytics notice were seen before.
  await page.evaluate(() => {
    localStorage.clear();
    localStorage.setItem('tovik_onboarding_seen_v1', '1');
    localStorage.setItem('tovik_telemetry_notice_v1', '1');
  });
  await page.reload();
  await page.getByRole('region', { name: 'No canvas open' }).waitFor();
  return page;
}

/** Dispatches dragenter, dragover and (unless `hold`) drop of one file on the renderer area. */
async function dropFile(page: Page, name: string, text: string, hold = false) {
  await page.evaluate(
    ([fileName, fileText, onlyOver]) => {
      const area = document.getElementById('tovik-render-container')!;
      const data = new DataTransfer();
      data.items.add(new File([fileText], fileName));
      const fire = (type: string) => area.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: data }));
      fire('dragenter');
      fire('dragover');
      if (!onlyOver) fire('drop');
    },
    [name, text, hold] as const,
  );
}

describe('look and layout', () => {
  it('fills the window with the sidebar, the top bar and the renderer area, in the palette and Inter', async () => {
    const page = await openPage(1200);
    const look = await page.evaluate(async () => {
      await document.fonts.ready;
      const box = (el: Element | null) => el!.getBoundingClientRect();
      const nav = document.querySelector('nav[aria-label="App actions"]')!;
      return {
        body: getComputedStyle(document.body).backgroundColor,
        navHeight: box(nav).height,
        navColour: getComputedStyle(nav).backgroundColor,
        sidebar: box(document.querySelector('aside')).width,
        area: box(document.getElementById('tovik-render-container')),
        font: getComputedStyle(document.querySelector('#root > div')!).fontFamily,
        interLoaded: document.fonts.check('600 16px Inter'),
        loadButton: getComputedStyle([...document.querySelectorAll('button')].find((b) => b.textContent === 'Load')!).backgroundColor,
      };
    });
    expect(look.body).toBe('rgb(251, 249, 246)');
    expect(look.navHeight).toBe(48);
    expect(look.navColour).toBe('rgb(239, 238, 235)');
    expect(look.sidebar).toBe(288);
    expect(look.area).toMatchObject({ x: 288, y: 48, width: 912, height: 752 });
    expect(look.font.startsWith('Inter,')).toBe(true);
    expect(look.interLoaded).toBe(true);
    expect(look.loadButton).toBe('rgb(174, 48, 39)');

    await page.getByRole('button', { name: 'Collapse canvas sidebar' }).click();
    await page.waitForFunction(() => document.querySelector('aside')!.getBoundingClientRect().width === 48);
    await page.close();
  });

  it.each([
    [639, false, false],
    [640, true, false],
    [767, true, false],
    [768, true, true],
    [1024, true, true],
  ])('editor at %i px: two field columns %s, key hint %s', async (width, twoColumns, hint) => {
    const page = await openPage(width);
    await page.getByRole('button', { name: 'New' }).click();
    const layout = await page.evaluate(() => {
      const name = document.querySelector('input[placeholder="e.g. My Fitness Tracker"]')!.getBoundingClientRect();
      const category = document.querySelector('[role=dialog] select')!.getBoundingClientRect();
      const hintEl = [...document.querySelectorAll('[role=dialog] span')].find((s) => s.textContent === 'Esc cancels · Ctrl+S saves · F6 exits')!;
      const dialog = document.querySelector('[role=dialog]')!.getBoundingClientRect();
      return { sameRow: name.top === category.top, hintShown: getComputedStyle(hintEl).display !== 'none', dialogWidth: dialog.width };
    });
    expect(layout.sameRow).toBe(twoColumns);
    expect(layout.hintShown).toBe(hint);
    expect(layout.dialogWidth).toBeLessThanOrEqual(672);
    await page.close();
  });
});

describe('dropped files', () => {
  it('highlights the empty state while dragging, opens a .jsx file and shows the overlay over a canvas', async () => {
    const page = await openPage(1200);
    await dropFile(page, 'Counter.jsx', 'export default function App() { return <p>n</p>; }', true);
    // The border colour changes over 150 ms.
    await page.waitForFunction(() => getComputedStyle(document.querySelector('section > div')!).borderTopColor === 'rgb(174, 48, 39)');

    await dropFile(page, 'Counter.jsx', 'export default function App() { return <p>n</p>; }');
    await page.locator('[data-testid^="canvas-card-"]').first().waitFor();
    expect(await page.locator('[data-testid^="canvas-card-"]').first().getAttribute('aria-selected')).toBe('true');
    await page.locator('#tovik-render-container #canvas-iframe').waitFor({ state: 'attached' });

    await dropFile(page, 'Second.tsx', 'x', true);
    const overlay = page.getByText('Drop to render');
    await overlay.waitFor();
    expect(await overlay.evaluate((el) => getComputedStyle(el.parentElement!).pointerEvents)).toBe('none');
    await page.close();
  });

  it('refuses an HTML page with the error line, which clears after 5 s', async () => {
    const page = await openPage(1200);
    await dropFile(page, 'page.html', '<p>x</p>');
    const alert = page.getByRole('alert');
    expect(await alert.textContent()).toBe('Couldn\'t open "page.html". Try pasting the code instead.');
    await alert.waitFor({ state: 'detached', timeout: 8000 });
    expect(await page.locator('[data-testid^="canvas-card-"]').count()).toBe(0);
    await page.close();
  });
});
