// Quick launch and the window-wide keys in the real window: pin a canvas, open it with
// Ctrl+digit from another canvas, keep the pin over a restart.
import { describe, expect, it } from 'vitest';
import { inPage, makeSandbox, startProgram, type Program, type Sandbox } from './lib/session';
import { createCanvas } from './lib/workspace';

let program: Program | undefined;
let sandbox: Sandbox | undefined;

const activeName = (browser: WebdriverIO.Browser) =>
  inPage<string | null>(browser, `() => document.querySelector('[role="option"][aria-selected="true"] button')?.getAttribute('title') ?? null`);

describe('quick launch', () => {
  it('pins a canvas, launches it with Ctrl+1 and keeps the pin over a restart', async () => {
    sandbox = makeSandbox();
    program = await startProgram({ sandbox });
    const { browser } = program;
    await createCanvas(browser, 'Alpha', 'export default () => <p>alpha</p>;');
    await (await browser.$('button[title="Pin \\"Alpha.jsx\\" to slot 1"]')).click();
    await (await browser.$('button[title="Alpha (Ctrl+1)"]')).waitForDisplayed();
    await createCanvas(browser, 'Beta', 'export default () => <p>beta</p>;');
    await browser.waitUntil(async () => (await activeName(browser)) === 'Beta.jsx');

    // Focus in the workbench's own UI (keys typed inside the canvas frame stay the canvas's).
    await (await browser.$('button[role="tab"]=Library')).click();
    await browser.keys(['Control', '1']);
    await browser.waitUntil(async () => (await activeName(browser)) === 'Alpha.jsx');
    expect(JSON.parse((await inPage<string>(browser, `() => localStorage.getItem('tovik_quicklaunch_v1')`)) ?? '[]')[0]).toMatch(/^\d/);

    await program.close();
    program = await startProgram({ sandbox });
    await (await program.browser.$('button[title="Alpha (Ctrl+1)"]')).waitForDisplayed({ timeout: 30_000 });
  });
});
