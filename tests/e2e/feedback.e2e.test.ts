// The feedback widget in the real window, as shipped: without the hosted service's settings it
// sends to the local feedback server, here a stand-in on that server's address.
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { FEEDBACK_LOCAL_SERVER_URL } from '@quillo/feedback/settings';
import { startLocalServerStandIn, type LocalServerStandIn } from '@quillo/feedback/testing/localServerStandIn';
import { inPage, makeSandbox, startProgram, type Program, type Sandbox } from './lib/session';
import { createCanvas } from './lib/workspace';

let program: Program | undefined;
let sandbox: Sandbox | undefined;
let server: LocalServerStandIn;

const CANVAS = `<!doctype html><html><body style="font-family:sans-serif;background:#eef">
<h1>Order form</h1><p>Contact 555-123-4567</p></body></html>`;

beforeAll(async () => {
  server = await startLocalServerStandIn({ port: Number(new URL(FEEDBACK_LOCAL_SERVER_URL).port) });
});
afterAll(() => server?.close());
beforeEach(async () => {
  sandbox = makeSandbox();
  program = await startProgram({ sandbox });
  await (await program.browser.$('button[aria-label="Send feedback"]')).waitForDisplayed({ timeout: 30_000 });
});
afterEach(async () => {
  server.reports.length = 0;
  server.requests.length = 0;
  server.planStatus.clear();
});

async function screenshot(browser: WebdriverIO.Browser, name: string) {
  const dir = process.env.QUILLO_SCREENSHOT_DIR;
  if (dir) await browser.saveScreenshot(path.join(dir, `${name}.png`));
}

const dialogOpen = (browser: WebdriverIO.Browser) => inPage<boolean>(browser, `() => Boolean(document.querySelector('[data-corvel-dialog-content]'))`);

describe('feedback widget in the real window', { timeout: 240_000 }, () => {
  it('sends a bug report with a screenshot, a picked element and the typed address', async () => {
    const { browser } = program!;
    await createCanvas(browser, 'Order form', CANVAS);
    await browser.waitUntil(() => inPage<boolean>(browser, `() => Boolean(document.getElementById('canvas-iframe'))`), { timeout: 30_000 });

    // The theme colour reaches the widget through its custom property.
    expect(await inPage(browser, `() => document.documentElement.style.getPropertyValue('--feedback-primary')`)).toBe('#ae3027');
    const fab = await browser.$('button[aria-label="Send feedback"]');
    expect(await inPage(browser, `() => getComputedStyle(document.querySelector('.cvf-fab')).backgroundColor`)).toBe('rgb(174, 48, 39)');

    await fab.click();
    const shot = await browser.$('img[alt="Screenshot 1"]');
    await shot.waitForExist({ timeout: 60_000 });
    expect(((await shot.getAttribute('src')) ?? '').startsWith('data:image/jpeg;base64,')).toBe(true);
    // Opening checked the plan on the local server.
    expect(server.requests.some((r) => r.path === '/api/projects/quillo-desk/plan-status')).toBe(true);

    await (await browser.$('button=Bug')).click();
    await (await browser.$('#feedback-title')).setValue('Save fails for jane@example.test');
    await (await browser.$('#feedback-description')).setValue('Pressing New does nothing');
    await (await browser.$('button=High')).click();

    await (await browser.$('button=Highlight')).click();
    await browser.waitUntil(() => inPage<boolean>(browser, `() => Boolean(document.getElementById('corvel-highlight-helper'))`), { timeout: 20_000 });
    await (await browser.$('button=New')).click();
    await (await browser.$('button=Element Picked')).waitForDisplayed({ timeout: 30_000 });
    const target = await (await browser.$('code.cvf-code')).getText();
    expect(target.startsWith('button')).toBe(true);

    await (await browser.$('label=Your email')).click();
    await (await browser.$('input[type="email"]')).setValue('reporter@example.test');
    await screenshot(browser, 'feedback-dialog');

    await (await browser.$('button=Send')).click();
    await browser.waitUntil(async () => server.reports.length === 1, { timeout: 60_000, timeoutMsg: 'no report arrived' });
    const [report] = server.reports as Record<string, any>[];
    expect(report).toMatchObject({
      type: 'bug_report',
      project_id: 'quillo-desk',
      title: 'Save fails for [EMAIL]',
      severity: 'high',
      category: 'bug',
      email: 'reporter@example.test',
      highlighted_element: { selector: target, tag_name: 'BUTTON' },
      context: { appVersion: '1.2.16', env: 'production', route: '/index.html' },
    });
    expect(report.screenshots).toHaveLength(1);
    expect(report.screenshots[0].startsWith('data:image/jpeg;base64,')).toBe(true);
    expect(report.highlighted_element.bounding_box.width).toBeGreaterThan(0);
    if (process.env.QUILLO_SCREENSHOT_DIR) {
      writeFileSync(path.join(process.env.QUILLO_SCREENSHOT_DIR, 'feedback-attached.jpg'), Buffer.from(report.screenshots[0].split(',')[1], 'base64'));
    }
    expect(report.context.breadcrumbs.some((b: { type: string }) => b.type === 'click')).toBe(true);
    await browser.waitUntil(async () => !(await dialogOpen(browser)), { timeout: 10_000 });

    // Notifications are off in this configuration: nothing was asked or subscribed.
    expect(server.requests.some((r) => r.path.startsWith('/api/notifications'))).toBe(false);
    expect(server.socketUrls).toEqual([]);
  });

  it('keeps keyboard focus in the dialog, shows the focus ring and closes on Escape', async () => {
    const { browser } = program!;
    await (await browser.$('button[aria-label="Send feedback"]')).click();
    await (await browser.$('#feedback-title')).waitForDisplayed();
    await browser.keys(['Tab']);
    const inside = () => inPage<boolean>(browser, `() => Boolean(document.activeElement && document.activeElement.closest('[data-corvel-dialog-content]'))`);
    for (let i = 0; i < 25; i++) {
      expect(await inside()).toBe(true);
      await browser.keys(['Tab']);
    }
    await (await browser.$('#feedback-title')).click();
    expect(await inPage(browser, `() => getComputedStyle(document.getElementById('feedback-title')).boxShadow`)).toContain('rgb(174, 48, 39)');
    expect(await (await browser.$('button=Send')).isEnabled()).toBe(false);
    await browser.keys(['Escape']);
    await browser.waitUntil(async () => !(await dialogOpen(browser)), { timeout: 10_000 });
    expect(server.reports).toEqual([]);
  });

  it('picks the whole canvas frame when the click lands inside it', async () => {
    const { browser } = program!;
    await createCanvas(browser, 'Order form', CANVAS);
    const frame = await browser.$('#canvas-iframe');
    await frame.waitForDisplayed({ timeout: 30_000 });
    await (await browser.$('button[aria-label="Send feedback"]')).click();
    await (await browser.$('button=Highlight')).click();
    await browser.waitUntil(() => inPage<boolean>(browser, `() => Boolean(document.getElementById('corvel-highlight-helper'))`), { timeout: 20_000 });
    await frame.click();
    await (await browser.$('button=Element Picked')).waitForDisplayed({ timeout: 30_000 });
    expect(await (await browser.$('code.cvf-code')).getText()).toMatch(/^iframe#canvas-iframe/);
    expect(await (await browser.$('[data-corvel-dialog-content]')).getText()).toContain('Elements inside the canvas cannot be picked one by one');
  });

  it('shows the limit screen when the plan check says the month is used up', async () => {
    const { browser } = program!;
    server.planStatus.set('quillo-desk', { can_submit: false, tickets_used: 50, tickets_limit: 50, plan: 'free' });
    await (await browser.$('button[aria-label="Send feedback"]')).click();
    await (await browser.$('h3=Feedback limit reached')).waitForDisplayed({ timeout: 10_000 });
    expect(await (await browser.$('[data-corvel-dialog-content]')).getText()).toContain('50 / 50 tickets used this month');
    expect(await browser.$('#feedback-title').isExisting()).toBe(false);
  });
});
