// Data backup from the packaging panel in the real window: export a canvas's saved data to a
// file, import it into another canvas, whose next render starts from the restored data.
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { inPage, makeSandbox, startProgram, type Program, type Sandbox } from './lib/session';
import { createCanvas } from './lib/workspace';

let program: Program | undefined;
let sandbox: Sandbox | undefined;

const report = (write: boolean) => `<!DOCTYPE html>
<html><body><pre id="out">running</pre><script>
(async () => {
  const kv = await quilloDesk.storage.get('visits');
  const r = { ls: localStorage.getItem('visits'), kv: kv === undefined ? null : kv };
  ${write ? "localStorage.setItem('visits', '7'); await quilloDesk.storage.set('visits', 7); await quilloDesk.storage.set('note', { a: [1] });" : ''}
  document.getElementById('out').textContent = JSON.stringify(r);
})().catch((e) => { document.getElementById('out').textContent = 'error ' + e.message; });
</script></body></html>`;

async function canvasReport(browser: WebdriverIO.Browser): Promise<unknown> {
  await browser.switchFrame(null);
  await browser.switchFrame(await browser.$('#canvas-iframe'));
  const inner = await browser.$('#canvas-html-iframe');
  await inner.waitForExist({ timeout: 20_000 });
  await browser.switchFrame(inner);
  let text = 'running';
  await browser.waitUntil(async () => {
    text = await inPage<string>(browser, `() => document.getElementById('out') ? document.getElementById('out').textContent : 'running'`);
    return text !== 'running';
  }, { timeout: 20_000 });
  await browser.switchFrame(null);
  return JSON.parse(text);
}

const byTestId = (browser: WebdriverIO.Browser, id: string) => browser.$(`[data-testid="${id}"]`);
const card = (browser: WebdriverIO.Browser, name: string) => browser.$(`[data-card-id] button[title^="${name}"]`);

describe('canvas data backup', () => {
  it('exports one canvas data and restores it into another', async () => {
    sandbox = makeSandbox();
    const backupFile = path.join(sandbox.home, 'Writer-data.json');
    const answers = path.join(sandbox.root, 'answers.json');
    writeFileSync(answers, JSON.stringify([{ dialog: 'save', answer: backupFile }]));
    program = await startProgram({ sandbox, env: { QUILLO_TEST_DIALOG_ANSWERS: answers } });
    const { browser } = program;

    await createCanvas(browser, 'Writer', report(true));
    expect(await canvasReport(browser)).toEqual({ ls: null, kv: null });
    await browser.waitUntil(async () =>
      inPage<boolean>(browser, `() => Object.keys(localStorage).some((k) => k.startsWith('__cv__:') && k.endsWith(':visits'))`),
    );
    await (await browser.$('button[role="tab"]=Package')).click();
    await (await byTestId(browser, 'export-app-data')).click();
    await browser.waitUntil(async () => (await (await byTestId(browser, 'app-data-status')).getText()) === 'Exported 3 items.');
    const backup = JSON.parse(readFileSync(backupFile, 'utf8'));
    expect(backup).toMatchObject({ schema: 'quillo-desk/app-data@1', localStorage: { visits: '7' }, storage: { visits: 7, note: { a: [1] } } });
    expect(Object.keys(backup)).toEqual(['schema', 'canvasId', 'localStorage', 'storage']);

    await createCanvas(browser, 'Reader', report(false));
    expect(await canvasReport(browser)).toEqual({ ls: null, kv: null });
    await (await browser.$('button[role="tab"]=Package')).click();
    await inPage(
      browser,
      `(text) => {
         const input = document.querySelector('[data-testid="data-import-input"]');
         const files = new DataTransfer();
         files.items.add(new File([text], 'Writer-data.json', { type: 'application/json' }));
         input.files = files.files;
         input.dispatchEvent(new Event('change', { bubbles: true }));
       }`,
      readFileSync(backupFile, 'utf8'),
    );
    await browser.waitUntil(
      async () => (await (await byTestId(browser, 'app-data-status')).getText()) === 'Imported. Reopen this app to load the restored data.',
    );

    await (await browser.$('button[role="tab"]=Library')).click();
    await (await card(browser, 'Writer')).click();
    await canvasReport(browser);
    await (await card(browser, 'Reader')).click();
    expect(await canvasReport(browser)).toEqual({ ls: '7', kv: 7 });
  });
});
