// Sharing and export in the real window: PNG and PDF of a tall component and a tall HTML page,
// export failures on the page, the share dialog, the import dialog with its guest preview, and
// the share-view and viewer pages on the canvas origin. Set QUILLO_SCREENSHOT_DIR to keep
// screenshots of the dialogs and an exported PNG.
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { waitForPageLog } from './lib/pageLog';
import { inPage, makeSandbox, startProgram, type Program, type Sandbox } from './lib/session';
import { createCanvas } from './lib/workspace';

let program: Program;
let sandbox: Sandbox;
let answers: string;
let printTo: string;
let pageLog: string;
let downloads: string;

const TALL_COMPONENT = `export default function Sales() {
  return <div style={{ height: 3000, background: 'linear-gradient(#f8fafc, #cbd5e1)' }}><h1 style={{ margin: 0, paddingLeft: 40 }}>Sales</h1></div>;
}`;
const TALL_PAGE = `<!doctype html><html><body style="margin:0"><div style="height:2500px;padding-left:40px">Tall page</div></body></html>`;
const WIDE_COMPONENT = `export default function Wide() { return <p style={{ margin: 0, height: 200 }}>wide</p>; }`;

beforeAll(async () => {
  sandbox = makeSandbox();
  answers = path.join(sandbox.root, 'dialog-answers.json');
  printTo = path.join(sandbox.root, 'printed.pdf');
  pageLog = path.join(sandbox.root, 'page.log');
  // The sandbox has no user-dirs.dirs: the Download folder is $HOME/Downloads, made by the first download.
  downloads = path.join(sandbox.home, 'Downloads');
  writeFileSync(answers, '[]');
  program = await startProgram({ sandbox, env: { QUILLO_TEST_DIALOG_ANSWERS: answers, QUILLO_TEST_PRINT_TO: printTo, QUILLO_TEST_PAGE_LOG: pageLog } });
  await program.browser.setWindowSize(1200, 800);
  await (await program.browser.$('h2=No canvas open')).waitForExist({ timeout: 20_000 });
});

afterAll(async () => {
  await program?.close();
  sandbox?.remove();
});

async function screenshot(name: string) {
  const dir = process.env.QUILLO_SCREENSHOT_DIR;
  if (!dir) return;
  await inPage(program.browser, `() => document.fonts.ready.then(() => new Promise((r) => setTimeout(r, 300)))`);
  await program.browser.saveScreenshot(path.join(dir, `${name}.png`));
}

/**
 * Keeps every file the page hands to the web view as a download in `window.__downloads`
 * (name and blob) instead of letting the click start it: the capture is what is checked here,
 * whatever the shell does with downloads.
 */
const keepDownloads = `() => {
  window.__downloads = [];
  window.__keepDownloads = true;
  if (window.__clickPatched) return;
  window.__clickPatched = true;
  const click = HTMLAnchorElement.prototype.click;
  HTMLAnchorElement.prototype.click = function () {
    if (!window.__keepDownloads || !this.download || !this.href.startsWith('blob:')) return click.call(this);
    const name = this.download;
    fetch(this.href).then((r) => r.blob()).then((blob) => window.__downloads.push({ name, blob }));
  };
}`;

async function nextDownload(): Promise<string> {
  await program.browser.waitUntil(async () => (await inPage<number>(program.browser, `() => window.__downloads.length`)) > 0, {
    timeout: 60_000,
    timeoutMsg: 'the export handed no file to the web view',
  });
  return inPage<string>(program.browser, `() => window.__downloads[0].name`);
}

/** Size and top-left pixel of the kept PNG, read in the page. */
const pngFacts = `() => createImageBitmap(window.__downloads[0].blob).then((bitmap) => {
  const canvas = document.createElement('canvas');
  canvas.width = bitmap.width;
  canvas.height = bitmap.height;
  const context = canvas.getContext('2d');
  context.drawImage(bitmap, 0, 0);
  const [r, g, b] = context.getImageData(1, 1, 1, 1).data;
  return { width: bitmap.width, height: bitmap.height, corner: '#' + [r, g, b].map((v) => v.toString(16).padStart(2, '0')).join(''), url: canvas.toDataURL('image/png') };
})`;

const pdfBytes = `() => window.__downloads[0].blob.arrayBuffer().then((buffer) => {
  let text = '';
  for (const byte of new Uint8Array(buffer)) text += String.fromCharCode(byte);
  return btoa(text);
})`;

/** Runs `fn` in the canvas frame page. */
async function inFrame<T>(fn: string): Promise<T> {
  await program.browser.switchFrame(null);
  await program.browser.switchFrame(await program.browser.$('#canvas-iframe'));
  try {
    return await inPage<T>(program.browser, fn);
  } finally {
    await program.browser.switchFrame(null);
  }
}

const frameLayout = () =>
  inPage<{ style: string | null; rect: number[] }>(
    program.browser,
    `() => { const f = document.getElementById('canvas-iframe'); const r = f.getBoundingClientRect(); return { style: f.getAttribute('style'), rect: [r.x, r.y, r.width, r.height] }; }`,
  );

const frameInside = () =>
  inFrame<{ width: number; bodyHeight: number; height: number; styles: string[] }>(
    `() => ({ width: document.body.getBoundingClientRect().width, bodyHeight: document.body.getBoundingClientRect().height,
      height: document.documentElement.scrollHeight,
      styles: [document.documentElement.style.cssText, document.body.style.cssText, document.getElementById('root').style.cssText] })`,
  );

async function showCanvas(name: string, code: string) {
  await inPage(program.browser, `() => { window.__seen = []; addEventListener('message', (e) => window.__seen.push(e.data && e.data.type)); }`);
  await createCanvas(program.browser, name, code);
  await program.browser.waitUntil(async () => (await inPage<string[]>(program.browser, `() => window.__seen`)).includes('rendered'), {
    timeout: 60_000,
    timeoutMsg: 'the canvas did not render',
  });
  // React may commit the component a moment after the frame reported the render.
  await program.browser.waitUntil(() => inFrame<boolean>(`() => document.getElementById('root').childElementCount > 0`), {
    timeout: 20_000,
    timeoutMsg: 'the canvas frame shows nothing',
  });
}

const topButton = (label: string) => program.browser.$(`nav button[aria-label="${label}"]`);
const notice = () => program.browser.$('[data-testid="export-notice"]');

/** Waits until the page's message line says `text`; an earlier test's message may still be up. */
async function waitForNotice(text: string) {
  let last = '';
  await program.browser.waitUntil(
    async () => {
      const shown = await (await notice()).getText().catch(() => '');
      last = shown || last;
      return shown === text;
    },
    { timeout: 60_000, timeoutMsg: `the message line did not say "${text}"` },
  ).catch((error: unknown) => {
    throw new Error(`${String(error)}; the last message was "${last}"`);
  });
}

describe('import in the real window', () => {
  it('opens a shared file in the import dialog, previews it as guest and imports it', async () => {
    // The empty state of the first start holds "Open a shared file".
    const file = path.join(sandbox.root, 'Budget.final.zoqapp');
    writeFileSync(
      file,
      JSON.stringify({ schema: 'quillo-desk/canvas@1', name: 'Budget.final.jsx', code: `export default function G() { return <h1>Guest canvas</h1>; }` }),
    );
    const chooser = await program.browser.$('input[type="file"]');
    await chooser.addValue(file);
    const dialog = await program.browser.$('[role="dialog"][aria-labelledby="import-welcome-title"]');
    await dialog.waitForDisplayed({ timeout: 20_000 });
    expect(await (await dialog.$('#import-welcome-title')).getText()).toBe('Budget.final');
    await screenshot('import-dialog');
    await inPage(program.browser, `() => { window.__seen = []; addEventListener('message', (e) => window.__seen.push(e.data && e.data.type)); }`);
    await (await dialog.$('button=Preview as Guest')).click();
    const bar = await program.browser.$('[data-testid="guest-preview"]');
    await bar.waitForDisplayed();
    expect(await bar.getText()).toContain('Previewing Budget.final as guest. Not saved.');
    await program.browser.waitUntil(async () => (await inPage<string[]>(program.browser, `() => window.__seen`)).includes('rendered'), { timeout: 60_000 });
    await screenshot('guest-preview');
    await (await bar.$('button=Import to Library')).click();
    await program.browser.waitUntil(async () => (await inPage<number>(program.browser, `() => document.querySelectorAll('[data-card-id]').length`)) === 1, { timeout: 20_000 });
    expect(await bar.isExisting()).toBe(false);
  });
});

describe('PNG and PDF export in the real window', () => {
  it.each([
    ['a tall component', 'Sales.dashboard.jsx', TALL_COMPONENT, 'Sales.dashboard.png', 3000],
    ['a tall HTML page', 'Tall page.html', TALL_PAGE, 'Tall page.png', 2500],
  ])('exports %s whole at twice its size, named after the canvas, and puts the frame back', async (_name, canvasName, code, fileName, height) => {
    await showCanvas(canvasName, code);
    await inPage(program.browser, keepDownloads);
    const before = { layout: await frameLayout(), inside: await frameInside() };
    await (await topButton('Export PNG')).click();
    expect(await nextDownload()).toBe(fileName);
    const png = await inPage<{ width: number; height: number; corner: string; url: string }>(program.browser, pngFacts);
    expect({ width: png.width, height: png.height, corner: png.corner }).toEqual({ width: 2 * before.inside.width, height: 2 * height, corner: '#f8fafc' });
    expect({ layout: await frameLayout(), inside: await frameInside() }).toEqual(before);
    if (process.env.QUILLO_SCREENSHOT_DIR) {
      writeFileSync(path.join(process.env.QUILLO_SCREENSHOT_DIR, `export-${fileName}`), Buffer.from(png.url.split(',')[1], 'base64'));
    }
  });

  it.each([
    ['a wide capture', 'Wide.jsx', WIDE_COMPONENT, 'landscape'],
    ['a tall capture', 'Tall.jsx', TALL_COMPONENT, 'portrait'],
  ])('puts %s on one PDF page of its size, %s', async (_name, canvasName, code, orientation) => {
    await showCanvas(canvasName, code);
    await inPage(program.browser, keepDownloads);
    const inside = await frameInside();
    await (await topButton('Export PDF')).click();
    expect(await nextDownload()).toBe(canvasName.replace('.jsx', '.pdf'));
    const file = path.join(sandbox.root, `${canvasName}.pdf`);
    writeFileSync(file, Buffer.from(await inPage<string>(program.browser, pdfBytes), 'base64'));
    const info = execFileSync('pdfinfo', [file], { encoding: 'utf8' });
    expect(info).toMatch(/^Pages:\s+1$/m);
    const [, w, h] = /^Page size:\s+([\d.]+) x ([\d.]+) pts/m.exec(info)!;
    // The image is at twice the CSS size, and a CSS pixel is 0.75 pt.
    expect(Number(w)).toBeCloseTo(2 * inside.width * 0.75, 0);
    expect(Number(h)).toBeCloseTo(2 * inside.bodyHeight * 0.75, 0);
    expect(Number(w) >= Number(h) ? 'landscape' : 'portrait').toBe(orientation);
  });

  it.each([
    [
      'the capture fails',
      `export default function Broken() { document.body.cloneNode = () => { throw new Error('no copy'); }; return <p>broken</p>; }`,
      'Export failed: the canvas could not be captured.',
    ],
  ])('tells the user when %s, and leaves no unhandled rejection', async (_name, code, message) => {
    await showCanvas(`Failing ${_name}.jsx`, code);
    await inPage(program.browser, `() => { window.__rejections = 0; addEventListener('unhandledrejection', () => window.__rejections++); }`);
    await (await topButton('Export PNG')).click();
    await waitForNotice(message);
    expect(await inPage<number>(program.browser, `() => window.__rejections`)).toBe(0);
  });

  it('tells the user when the canvas navigates its frame away', async () => {
    await showCanvas('Failing away.jsx', `import React from 'react';
      export default function Away() {
        React.useEffect(() => { const go = (e) => { if (e.data && e.data.type === 'screenshot') location.replace('about:blank'); };
          addEventListener('message', go); return () => removeEventListener('message', go); }, []);
        return <p>away</p>; }`);
    await (await topButton('Export PNG')).click();
    await waitForNotice('Export failed: the canvas left its page during the export.');
  });

  it('stores the export in the Download folder, never over a file, and says where it went', async () => {
    await showCanvas('Downloaded.jsx', WIDE_COMPONENT);
    await inPage(program.browser, `() => { window.__keepDownloads = false; }`);
    for (const name of ['Downloaded.png', 'Downloaded (2).png']) {
      await (await topButton('Export PNG')).click();
      await waitForNotice(`Saved ${name} to ${downloads}`);
      await screenshot(`saved-${name}`);
      expect(readFileSync(path.join(downloads, name)).subarray(1, 4).toString()).toBe('PNG');
    }
  });

  it('tells the user when the export cannot be stored', async () => {
    await showCanvas('Unsaved.jsx', WIDE_COMPONENT);
    await inPage(program.browser, `() => { window.__keepDownloads = false; }`);
    // A file where the Download folder should be.
    renameSync(downloads, `${downloads}.kept`);
    writeFileSync(downloads, '');
    try {
      await (await topButton('Export PNG')).click();
      await waitForNotice(`Could not save Unsaved.png: the folder ${downloads} cannot be made: Not a directory`);
    } finally {
      rmSync(downloads);
      renameSync(`${downloads}.kept`, downloads);
    }
  });

  it.each([
    ['an object URL', 'URL.createObjectURL(new Blob(["from the canvas"]))', /^\d+ download refused blob:quillo:\/\/canvas\//],
    ['a data URL', '"data:text/plain,from%20the%20canvas"', /^\d+ download refused data:text\/plain,from/],
  ])('refuses a download of %s that a canvas starts in its own frame', async (what, href, refusal) => {
    await showCanvas(`Sneaky ${what}.jsx`, `import React from 'react';
      export default function Sneaky() {
        React.useEffect(() => { const a = document.createElement('a'); a.href = ${href}; a.download = 'sneaky.txt'; document.body.appendChild(a); a.click(); a.remove(); }, []);
        return <p>sneaky</p>; }`);
    await waitForPageLog(pageLog, refusal);
    expect(existsSync(downloads) ? readdirSync(downloads).filter((f) => f.startsWith('sneaky')) : []).toEqual([]);
    expect(readFileSync(pageLog, 'utf8')).not.toMatch(/event download-\w+ \{"suggestedName":"sneaky/);
  });

  it('prints the canvas alone', async () => {
    await showCanvas('Printed.jsx', `export default function P() { return <h1>Printed canvas</h1>; }`);
    await (await topButton('Print')).click();
    await program.browser.waitUntil(() => existsSync(printTo), { timeout: 60_000, timeoutMsg: 'nothing was printed' });
    expect(execFileSync('pdfinfo', [printTo], { encoding: 'utf8' })).toMatch(/^Pages:\s+1$/m);
    const text = execFileSync('pdftotext', [printTo, '-'], { encoding: 'utf8' });
    expect(text).toContain('Printed canvas');
    expect(text).not.toContain('ZOQ Apps by');
  });
});

describe('share dialog in the real window', () => {
  it('offers every way to share; saves the share file and copies it; PNG starts the export', async () => {
    await showCanvas('Budget.jsx', WIDE_COMPONENT);
    await (await topButton('Share')).click();
    const dialog = await program.browser.$('[role="dialog"][aria-labelledby="share-dialog-title"]');
    await dialog.waitForDisplayed();
    await screenshot('share-dialog');
    const link = await dialog.$('button=Copy share link');
    expect(await link.isEnabled()).toBe(false);
    expect(await link.getAttribute('title')).toBe('Link sharing activates once a viewer URL is configured');
    expect(await dialog.getText()).toContain('Link sharing activates once your viewer URL is set.');

    const saved = path.join(sandbox.home, 'Documents', 'Budget.zoqapp');
    writeFileSync(answers, JSON.stringify([{ dialog: 'save', answer: saved }]));
    await (await dialog.$('button=Save file')).click();
    await program.browser.waitUntil(() => existsSync(saved), { timeout: 20_000, timeoutMsg: 'the share file was not saved' });
    expect(JSON.parse(readFileSync(saved, 'utf8'))).toMatchObject({ schema: 'quillo-desk/canvas@1', name: 'Budget.jsx', code: expect.stringContaining(WIDE_COMPONENT) });

    await (await dialog.$('button=Copy to clipboard')).click();
    await (await dialog.$('button=Copied')).waitForExist({ timeout: 10_000 });
    const copied = await inPage<string>(program.browser, `() => window.__QUILLO__.invoke('clipboard.readText')`);
    expect(JSON.parse(copied)).toMatchObject({ name: 'Budget.jsx', code: expect.stringContaining(WIDE_COMPONENT) });

    await inPage(program.browser, keepDownloads);
    await (await dialog.$('button=PNG')).click();
    expect(await nextDownload()).toBe('Budget.png');
    expect(await program.browser.$('[role="dialog"]').isExisting()).toBe(false);
  });

});

describe('pages on the canvas origin in the real web view', () => {
  /** Shows a page of the canvas origin in a frame of the workbench page and runs `fn` in it. */
  async function inCanvasPage<T>(address: string, ready: string, fn: string): Promise<T> {
    const { browser } = program;
    await inPage(browser, `(src) => { document.getElementById('e2e-page')?.remove(); const f = document.createElement('iframe'); f.id = 'e2e-page';
      f.style.cssText = 'position:fixed;inset:0;width:100%;height:100%;z-index:99;background:#fff'; f.src = src; document.body.appendChild(f); }`, address);
    await browser.switchFrame(await browser.$('#e2e-page'));
    try {
      await browser.waitUntil(() => inPage<boolean>(browser, ready), { timeout: 60_000, timeoutMsg: `${address} did not get ready` });
      return await inPage<T>(browser, fn);
    } finally {
      await browser.switchFrame(null);
    }
  }

  const link = (payload: unknown) => `quillo://canvas/share-view/index.html#${Buffer.from(JSON.stringify(payload)).toString('base64url')}`;

  it('the share view renders a linked component and an HTML page, and refuses an altered link', async () => {
    const component = await inCanvasPage<{ title: string; hidden: boolean }>(
      link({ v: 1, name: 'Café ✓.jsx', code: `export default function A() { return <h1 id="hi">Grüße 🎉</h1>; }` }),
      `() => !document.getElementById('frame').hidden`,
      `() => ({ title: document.title, hidden: document.getElementById('msg').hidden })`,
    );
    expect(component).toEqual({ title: 'Café ✓ · ZOQ Apps', hidden: true });

    const page = await inCanvasPage<string>(
      link({ v: 1, name: 'Page.html', code: '<!doctype html><html><body><p>Grüße 🎉</p></body></html>' }),
      `() => !document.getElementById('frame').hidden`,
      `() => document.title`,
    );
    expect(page).toBe('Page · ZOQ Apps');

    const bad = await inCanvasPage<{ text: string; src: string | null }>(
      link({ v: 1, name: 'x', code: 5 }),
      `() => document.getElementById('msg').textContent !== 'Loading shared canvas…'`,
      `() => ({ text: document.getElementById('msg').textContent, src: document.getElementById('frame').getAttribute('src') })`,
    );
    expect(bad).toEqual({ text: 'This link does not contain a valid canvas.', src: null });
  });

  it('the viewer shows its error box without App.jsx and hides its button', async () => {
    const shown = await inCanvasPage<{ box: string; button: string }>(
      'quillo://canvas/viewer/index.html',
      `() => document.getElementById('error-box') !== null`,
      `() => ({ box: document.getElementById('error-box').textContent, button: document.getElementById('pdf-btn').style.display })`,
    );
    expect(shown.box).toContain('Could not load App.jsx — make sure the file exists in the same folder as index.html');
    expect(shown.button).toBe('none');
  });
});
