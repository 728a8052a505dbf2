// The first run in the real window: the onboarding, the analytics notice after it, the settings
// switch, the help menu's links and its diagnostic report; nothing of it returns after a restart.
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { inPage, makeSandbox, startProgram, type Program, type Sandbox } from './lib/session';

let program: Program | undefined;
let sandbox: Sandbox | undefined;

const stored = (browser: WebdriverIO.Browser, key: string) => inPage<string | null>(browser, '(k) => localStorage.getItem(k)', key);
const byTestId = (browser: WebdriverIO.Browser, id: string) => browser.$(`[data-testid="${id}"]`);
const openedTargets = (log: string) => (existsSync(log) ? readFileSync(log, 'utf8').split('\n').filter(Boolean) : []);

async function screenshot(browser: WebdriverIO.Browser, name: string) {
  const dir = process.env.QUILLO_SCREENSHOT_DIR;
  if (dir) await browser.saveScreenshot(path.join(dir, `${name}.png`));
}

describe('first run', () => {
  it('onboarding, then the notice; answers stored; neither returns after a restart', async () => {
    sandbox = makeSandbox();
    program = await startProgram({ sandbox, welcome: 'keep' });
    const { browser } = program;
    const dialog = await byTestId(browser, 'onboarding');
    await dialog.waitForDisplayed();
    expect(await dialog.getText()).toContain('Turn AI into Apps');
    expect(await (await byTestId(browser, 'telemetry-notice')).isExisting()).toBe(false);
    await screenshot(browser, 'onboarding-1');

    // Neither Esc nor a press on the backdrop ends it.
    await browser.keys('Escape');
    await inPage(browser, `() => document.querySelector('[data-testid="onboarding"]').parentElement.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }))`);
    expect(await dialog.isExisting()).toBe(true);

    await (await dialog.$('button=Next')).click();
    await (await dialog.$('button=Claude')).click();
    await (await dialog.$('button=ChatGPT')).click();
    await (await dialog.$('button=Next')).click();
    await (await dialog.$('button=Founder')).click();
    await (await dialog.$('button=Next')).click();
    const tips = await browser.$$('[data-testid^="onboarding-tip-"]').map((tip) => tip.getAttribute('data-testid'));
    expect(tips).toEqual(['onboarding-tip-chatgpt', 'onboarding-tip-claude']);
    await screenshot(browser, 'onboarding-4');
    await (await dialog.$('button=Get started')).click();

    const notice = await byTestId(browser, 'telemetry-notice');
    await notice.waitForDisplayed();
    expect(await stored(browser, 'tovik_ai_tools_v1')).toBe('["claude","chatgpt"]');
    expect(await stored(browser, 'tovik_role_v1')).toBe('founder');
    expect(await stored(browser, 'tovik_onboarding_seen_v1')).toBe('1');
    await screenshot(browser, 'telemetry-notice');
    await (await notice.$('button=Got it')).click();

    await program.close();
    program = await startProgram({ sandbox, welcome: 'keep' });
    await (await program.browser.$('nav[aria-label="App actions"]')).waitForExist();
    expect(await (await byTestId(program.browser, 'onboarding')).isExisting()).toBe(false);
    expect(await (await byTestId(program.browser, 'telemetry-notice')).isExisting()).toBe(false);
  });

  it('the settings switch keeps its state across a restart; the help menu opens its pages and the pre-filled report', async () => {
    sandbox = makeSandbox();
    const openLog = path.join(sandbox.root, 'opened.log');
    const env = { QUILLO_TEST_SHELL_OPEN_LOG: openLog };
    program = await startProgram({ sandbox, env });
    let { browser } = program;
    await (await browser.$('button[aria-label="Settings"]')).click();
    const toggle = await browser.$('[role="switch"]');
    expect(await toggle.getAttribute('aria-checked')).toBe('true');
    await toggle.click();
    expect(await toggle.getText()).toBe('Off');
    expect(await stored(browser, 'tovik_telemetry_optout_v1')).toBe('1');
    await screenshot(browser, 'settings');
    await browser.keys('Escape');

    await program.close();
    program = await startProgram({ sandbox, env });
    browser = program.browser;
    await (await browser.$('button[aria-label="Settings"]')).click();
    expect(await (await browser.$('[role="switch"]')).getAttribute('aria-checked')).toBe('false');
    await browser.keys('Escape');

    await (await byTestId(browser, 'help-button')).click();
    await screenshot(browser, 'help-menu');
    await (await browser.$('[role="menuitem"]=Check for updates')).click();
    await browser.waitUntil(() => openedTargets(openLog).length === 1);
    expect(openedTargets(openLog)[0]).toMatch(/\/releases\/latest$/);

    // Analytics are off in this build: the report becomes the pre-filled issue form.
    await (await byTestId(browser, 'help-button')).click();
    await (await byTestId(browser, 'help-submit-diagnostics')).click();
    const status = await byTestId(browser, 'help-diagnostics-status');
    await browser.waitUntil(async () => (await status.getText()) === 'Opened a pre-filled report form.', { timeout: 20_000 });
    const form = new URL(openedTargets(openLog)[1]);
    expect(form.pathname).toMatch(/\/issues\/new$/);
    expect(form.searchParams.get('title')).toMatch(/^Diagnostic report [0-9A-F]{8}$/);
    const body = form.searchParams.get('body')!.split('\n');
    expect(body[2]).toBe('**Runtime:** desktop');
    expect(body[10]).toBe('(no build log found)');
  });
});
