// The packaging panel and the finalize wizard in the real window: a user names the app, picks a
// PNG icon through the open dialog, builds, opens the installer's folder and copies its path.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { inPage, makeSandbox, startProgram, type Program, type Sandbox } from './lib/session';
import { createCanvas } from './lib/workspace';

const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAYAAABytg0kAAAAEUlEQVR42mM4YaTxH4QZYAwAS4AIhTKklSkAAAAASUVORK5CYII=',
  'base64',
);
// The same icon redrawn at 3 x 3.
const PNG_3 = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAMAAAADCAYAAABWKLW/AAAAEUlEQVR4nGP4z8DwH4YZcHIAXdcR79xPMRAAAAAASUVORK5CYII=', 'base64');
const screenshots = process.env.QUILLO_E2E_SCREENSHOTS;

let program: Program | undefined;
let sandbox: Sandbox | undefined;

const byTestId = (browser: WebdriverIO.Browser, id: string) => browser.$(`[data-testid="${id}"]`);

async function startWithIcon(): Promise<{ browser: WebdriverIO.Browser; icon: string; openLog: string }> {
  sandbox = makeSandbox();
  const icon = path.join(sandbox.home, 'Pictures', 'logo.png');
  mkdirSync(path.dirname(icon), { recursive: true });
  writeFileSync(icon, PNG);
  const answers = path.join(sandbox.root, 'answers.json');
  writeFileSync(answers, JSON.stringify([{ dialog: 'open', answer: icon }, { dialog: 'open', answer: icon }]));
  const openLog = path.join(sandbox.root, 'opened.log');
  program = await startProgram({ sandbox, env: { QUILLO_TEST_DIALOG_ANSWERS: answers, QUILLO_TEST_SHELL_OPEN_LOG: openLog } });
  return { browser: program.browser, icon, openLog };
}

async function openPackageTab(browser: WebdriverIO.Browser) {
  await (await browser.$('button[role="tab"]=Package')).click();
  await (await byTestId(browser, 'packaging-editor')).waitForDisplayed();
}

async function waitForArtifact(browser: WebdriverIO.Browser): Promise<string> {
  const artifact = await byTestId(browser, 'packaging-build-artifact');
  await artifact.waitForDisplayed({ timeout: 110_000 });
  return artifact.getText();
}

function listedFiles(installer: string): string[] {
  const out = execFileSync('7z', ['l', '-slt', installer], { encoding: 'utf8' });
  return [...out.matchAll(/^Path = (.*)$/gm)].map((m) => m[1]).slice(1).filter((n) => !n.startsWith('$PLUGINSDIR')).sort();
}

describe('packaging panel', () => {
  it('builds an installer from the panel, opens its folder and copies its path', async () => {
    const { browser, icon, openLog } = await startWithIcon();
    await createCanvas(browser, 'Budget Tracker', 'export default function App() { return <p>Budget</p>; }');
    await openPackageTab(browser);

    expect(await (await byTestId(browser, 'packaging-app-name')).getValue()).toBe('Budget Tracker');
    const bundle = await byTestId(browser, 'packaging-bundle-id');
    await bundle.setValue('Com.Example');
    await (await byTestId(browser, 'packaging-bundle-id-error')).waitForDisplayed();
    expect(await bundle.getAttribute('aria-invalid')).toBe('true');
    expect(await (await byTestId(browser, 'packaging-build-installer')).isEnabled()).toBe(false);
    await bundle.setValue('com.example.budget');
    await (await byTestId(browser, 'packaging-bundle-id-hint')).waitForDisplayed();
    expect(await (await byTestId(browser, 'packaging-editor-status')).getText()).toBe('Ready');

    await (await byTestId(browser, 'packaging-icon-choose')).click();
    // The label is cut with an ellipsis when long; its text content is the whole name.
    await browser.waitUntil(async () => (await (await byTestId(browser, 'packaging-icon-choose')).getProperty('textContent')) === 'logo.png');
    expect(await (await byTestId(browser, 'packaging-icon-path')).getText()).toBe(icon);
    const preview = await byTestId(browser, 'packaging-icon-preview');
    expect(await preview.getAttribute('src')).toContain(await inPage(browser, `(p) => window.__QUILLO__.convertFileSrc(p)`, icon));
    const previewWidth = () => inPage<number>(browser, `() => document.querySelector('[data-testid="packaging-icon-preview"]').naturalWidth`);
    await browser.waitUntil(async () => (await previewWidth()) === 2);
    // The icon is redrawn on disk and chosen again: the preview shows the new picture.
    writeFileSync(icon, PNG_3);
    await (await byTestId(browser, 'packaging-icon-choose')).click();
    await browser.waitUntil(async () => (await previewWidth()) === 3);
    if (screenshots) await browser.saveScreenshot(path.join(screenshots, 'packaging-panel.png'));

    await (await byTestId(browser, 'packaging-build-installer')).click();
    await (await byTestId(browser, 'packaging-build-progress')).waitForDisplayed();
    const installer = await waitForArtifact(browser);
    expect(installer).toMatch(/\/packages\/budgettracker-\d+\/out\/BudgetTracker-setup\.exe$/);
    expect(listedFiles(installer)).toEqual(['BudgetTracker.exe', 'app-icon.ico', 'manifest.json', 'uninstall.exe']);
    expect(await (await byTestId(browser, 'packaging-editor-status')).getText()).toBe('Installer ready');
    if (screenshots) await browser.saveScreenshot(path.join(screenshots, 'packaging-success.png'));

    await (await byTestId(browser, 'packaging-reveal-artifact')).click();
    await browser.waitUntil(() => existsSync(openLog) && readFileSync(openLog, 'utf8').includes(path.dirname(installer)));
    expect(readFileSync(openLog, 'utf8').trim()).toBe(path.dirname(installer));

    const copy = await byTestId(browser, 'packaging-copy-artifact');
    await copy.click();
    await browser.waitUntil(async () => (await copy.getText()) === 'Copied');
    expect(await inPage(browser, `() => window.__QUILLO__.invoke('clipboard.readText')`)).toBe(installer);
    await browser.waitUntil(async () => (await copy.getText()) === 'Copy path', { timeout: 5000 });
  });

  it('builds from the finalize wizard, which closes while the panel follows the build', async () => {
    const { browser } = await startWithIcon();
    await createCanvas(browser, 'Notes', 'export default () => <p>notes</p>;');
    await openPackageTab(browser);
    await (await byTestId(browser, 'packaging-bundle-id')).setValue('com.example.notes');
    await (await byTestId(browser, 'open-finalize')).click();
    const wizard = await byTestId(browser, 'finalize-wizard');
    await wizard.waitForDisplayed();
    await (await byTestId(browser, 'finalize-app-name')).setValue('Notes Pro');
    expect(await (await byTestId(browser, 'finalize-preview-name')).getText()).toBe('Notes Pro');
    await (await byTestId(browser, 'finalize-choose-icon')).click();
    await browser.waitUntil(async () => (await (await byTestId(browser, 'finalize-icon-path')).getText()) === 'logo.png');
    await (await byTestId(browser, 'finalize-icon-3')).click();
    await (await byTestId(browser, 'finalize-accent-teal')).click();
    if (screenshots) await browser.saveScreenshot(path.join(screenshots, 'finalize-wizard.png'));

    await (await byTestId(browser, 'finalize-create')).click();
    await wizard.waitForDisplayed({ reverse: true });
    await (await byTestId(browser, 'packaging-build-progress')).waitForDisplayed();
    expect(await waitForArtifact(browser)).toMatch(/\/out\/NotesPro-setup\.exe$/);
    expect(await (await byTestId(browser, 'packaging-app-name')).getValue()).toBe('Notes Pro');
  });
});
