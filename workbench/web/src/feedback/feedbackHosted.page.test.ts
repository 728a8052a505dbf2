// The built workbench page with the hosted feedback service's settings pointed at a stand-in:
// the real service client in Chromium sends the report row, its context row and the uploaded
// screenshot, checks the quota, and is refused when the month is used up.
import { execFile } from 'node:child_process';
import fs from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import type { Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { launchChromium, type TestBrowser } from '@quillo/common/testing/chromium';
import { startTwoOriginServer, type TwoOriginServer } from '@quillo/common/testing/staticServer';
import { startHostedServiceStandIn, type HostedServiceStandIn } from '@quillo/feedback/testing/hostedServiceStandIn';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const run = promisify(execFile);
const month = () => new Date().toISOString().slice(0, 7);

let dist: string;
let server: TwoOriginServer;
let browser: TestBrowser;
let service: HostedServiceStandIn;

beforeAll(async () => {
  service = await startHostedServiceStandIn();
  dist = await fs.mkdtemp(path.join(os.tmpdir(), 'quillo-feedback-dist-'));
  await run(process.execPath, [path.join(root, 'scripts/build.mjs'), '--outDir', dist], {
    cwd: root,
    // A production build, as shipped (the test runner's NODE_ENV would make it a development one).
    env: { ...process.env, NODE_ENV: 'production', VITE_FEEDBACK_SERVICE_URL: service.origin, VITE_FEEDBACK_SERVICE_KEY: service.key },
  });
  server = await startTwoOriginServer({ dist });
  browser = await launchChromium();
}, 180_000);

afterAll(async () => {
  await browser?.close();
  await server?.close();
  await service?.close();
  if (dist) await fs.rm(dist, { recursive: true, force: true });
});

beforeEach(() => {
  for (const rows of Object.values(service.tables)) rows.length = 0;
  service.usage.clear();
  service.objects.clear();
  service.requests.length = 0;
  service.projects.set('quillo-desk', { plan_id: 'team', plan: 'team' });
  service.tables.plans.push({ id: 'team', max_tickets_per_month: 20 });
});

async function openPage(): Promise<Page> {
  const page = await browser.newPage();
  await page.setViewportSize({ width: 1200, height: 800 });
  // A returning user: the first-run welcome and the analytics notice were seen before.
  await page.addInitScript(() => {
    localStorage.setItem('tovik_onboarding_seen_v1', '1');
    localStorage.setItem('tovik_telemetry_notice_v1', '1');
  });
  await page.goto(server.app.url('/index.html'));
  await page.getByRole('button', { name: 'Send feedback' }).waitFor();
  return page;
}

/**
 * Presses `target` with the mouse events dispatched on it, until `took` says it had its effect.
 * On a loaded two-core machine headless Chromium drops the clicks it sends by screen position to
 * this dialog, again and again, before any event reaches the page (seen with capture listeners on
 * the document); what the test checks is the exchange with the service, not pointer delivery.
 */
async function pressUntil(target: Locator, took: () => Promise<boolean>): Promise<void> {
  await expect
    .poll(async () => {
      if (!(await took())) for (const type of ['mousedown', 'mouseup', 'click']) await target.dispatchEvent(type, { button: 0 });
      return took();
    })
    .toBe(true);
}

const dialogOpen = (page: Page) => () => page.getByRole('dialog').isVisible();
// A received Send shows at once that it is sending (the button stays disabled until the answer).
const sendTook = (page: Page) => async () => (await page.getByRole('dialog').count()) === 0 || (await page.getByRole('button', { name: 'Sending...' }).count()) > 0 || (await page.getByText('Feedback limit reached').count()) > 0;

const procedures = () => service.requests.filter((r) => r.path.startsWith('/rest/v1/rpc/')).map((r) => r.path.slice('/rest/v1/rpc/'.length));

// Retried as well: a loaded two-core machine can be slow at any step.
describe('feedback to the hosted service', { retry: 2 }, () => {
  it('checks the quota at load and on opening, and stores the report with its uploaded screenshot', async () => {
    const page = await openPage();
    await expect.poll(procedures).toEqual(['get_project_plan', 'get_project_usage']);
    const origin = new URL(server.app.url('/')).origin;
    expect(service.requests[0].headers.origin).toBe(origin);
    expect(service.preflights.some((p) => p.origin === origin && /apikey/.test(p.headers ?? ''))).toBe(true);

    await pressUntil(page.getByRole('button', { name: 'Send feedback' }), dialogOpen(page));
    await page.getByAltText('Screenshot 1').waitFor();
    await expect.poll(() => procedures().length).toBe(4);
    const bug = page.getByRole('tab', { name: 'Bug' });
    await pressUntil(bug, async () => (await bug.getAttribute('aria-selected')) === 'true');
    await page.getByLabel('What went wrong?').fill('Call me on 555-123-4567');
    await pressUntil(page.getByRole('button', { name: 'Send' }), sendTook(page));
    await page.getByRole('dialog').waitFor({ state: 'detached' });

    const [row] = service.tables.feedback;
    expect(row).toMatchObject({ project_id: 'quillo-desk', type: 'bug_report', category: 'bug', title: 'Call me on [PHONE]', route: '/index.html' });
    const [address] = row.screenshots as string[];
    expect(address).toBe(`${service.origin}/storage/v1/object/public/feedback-attachments/${row.id}/0.png`);
    expect(service.objects.get(`feedback-attachments/${row.id}/0.png`)!.contentType).toBe('image/jpeg');
    expect(service.tables.feedback_context[0]).toMatchObject({ feedback_id: row.id, app_version: '1.2.16', env: 'production' });
    expect(service.usage.get(`quillo-desk:${month()}`)).toBe(1);
    await page.close();
  });

  it('shows the limit screen when the usage procedure refuses the report', async () => {
    const page = await openPage();
    await pressUntil(page.getByRole('button', { name: 'Send feedback' }), dialogOpen(page));
    await page.getByLabel('Title').fill('One too many');
    service.usage.set(`quillo-desk:${month()}`, 20);
    await pressUntil(page.getByRole('button', { name: 'Send' }), sendTook(page));
    await page.getByText('Feedback limit reached').waitFor();
    expect(service.tables.feedback).toEqual([]);
    expect(service.objects.size).toBe(0);
    await page.close();
  });
});
