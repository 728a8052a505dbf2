import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { launchChromium, type TestBrowser } from '@quillo/common/testing/chromium';
import { startStaticServer, type StaticServer } from '@quillo/common/testing/staticServer';
import { buildShareLink, toBase64Url } from '../../src/sharing/shareLink';
import { decodeFragment, INVALID_LINK_TEXT, kindOf, pageTitle } from '../shareView';
import { publishSite, type Site } from './pages';

const b64url = (bytes: Uint8Array | string) => Buffer.from(bytes).toString('base64url');
const payload = (value: unknown) => b64url(JSON.stringify(value));

describe('decoding a link', () => {
  const good = toBase64Url(JSON.stringify({ v: 1, name: 'Café ✓.jsx', code: 'Grüße 🎉' }));
  it.each([
    ['a link the workbench made', good, { name: 'Café ✓.jsx', code: 'Grüße 🎉' }],
    ['with its "#"', '#' + good, { name: 'Café ✓.jsx', code: 'Grüße 🎉' }],
    ['without a name', payload({ code: 'x' }), { name: null, code: 'x' }],
    ['a name that is not text', payload({ code: 'x', name: 5, v: 'nine' }), { name: null, code: 'x' }],
    ['an empty fragment', '', null],
    ['a numeric code', payload({ v: 1, name: 'a', code: 5 }), null],
    ['no code', payload({ v: 1, name: 'a' }), null],
    ['a JSON array', payload([{ code: 'x' }]), null],
    ['JSON null', payload(null), null],
    ['not JSON', b64url('code: x'), null],
    ['characters outside base64url', good.slice(0, 8) + '+/' + good.slice(8), null],
    ['padding', b64url('{"code":"ab"}') + '=', null],
    ['a length no encoder writes', good + 'A', null],
    ['truncated inside a character', toBase64Url('{"code":"🎉').slice(0, -2), null],
    ['invalid UTF-8', b64url(new Uint8Array([...Buffer.from('{"code":"'), 0xff, 0xfe, ...Buffer.from('"}')])), null],
  ])('%s', (_name, fragment, expected) => {
    expect(decodeFragment(fragment)).toEqual(expected);
  });

  it('reads a 10 MB canvas and refuses 10 MB of noise', () => {
    const code = 'x'.repeat(10 * 1024 * 1024);
    expect(decodeFragment(toBase64Url(JSON.stringify({ v: 1, name: 'big', code })))?.code.length).toBe(code.length);
    expect(decodeFragment('A'.repeat(10 * 1024 * 1024))).toBeNull();
  });
});

describe('kindOf', () => {
  it.each([
    ['a doctype after a comment', '<!-- made by hand -->\n<!DOCTYPE html><html></html>', 'html'],
    ['an html start tag after a byte-order mark', '\uFEFF  <html lang="en">', 'html'],
    ['a div that calls React.createElement', '<div id="a"></div><script>React.createElement("p")</script>', 'html'],
    ['a div that calls useState(', '<div></div><script>useState(1)</script>', 'html'],
    ['a div with an arrow function', '<div></div><script>const f = () => 1</script>', 'component'],
    ['a component', 'export default function App() { return <div/>; }', 'component'],
    ['an import line', "import React from 'react';\nconst A = 1;", 'component'],
    ['plain text', 'hello', 'component'],
  ])('%s: %s', (_name, code, expected) => {
    expect(kindOf(code)).toBe(expected);
  });

  it.each([
    ['Café ✓.jsx', 'Café ✓ · ZOQ Apps'],
    ['Budget.final.jsx', 'Budget.final · ZOQ Apps'],
    [null, 'Shared canvas · ZOQ Apps'],
  ])('titles %j %j', (name, title) => {
    expect(pageTitle(name)).toBe(title);
  });
});

describe('the share-view page in Chromium', () => {
  let site: Site;
  let server: StaticServer;
  let cdn: StaticServer;
  let browser: TestBrowser;

  beforeAll(async () => {
    // No test reaches the internet: the CDNs are a stand-in that serves nothing.
    cdn = await startStaticServer({ routes: {} });
    site = await publishSite({ VITE_ESM_CDN_BASE_URL: cdn.origin, VITE_SCRIPT_CDN_BASE_URL: cdn.origin, VITE_MAKER_WEB_ADDRESS: 'maker.example' });
    server = site.server;
    browser = await launchChromium();
  });
  afterAll(async () => {
    await browser?.close();
    await site?.close();
    await cdn?.close();
  });

  const base = () => server.url('/share-view/index.html');

  async function open(link: string): Promise<Page> {
    const page = await browser.newPage();
    await page.goto(link);
    return page;
  }

  it('renders an HTML canvas of a workbench link, with its non-ASCII name and code', async () => {
    const link = buildShareLink({ name: 'Café ✓.html', code: '<!doctype html><html><body><h1 id="t">Grüße 🎉</h1></body></html>' }, base());
    const page = await open(link);
    await page.waitForFunction(() => !(document.getElementById('frame') as HTMLIFrameElement).hidden);
    expect(await page.title()).toBe('Café ✓ · ZOQ Apps');
    expect(await page.locator('#msg').isHidden()).toBe(true);
    expect(await page.locator('#footer').textContent()).toBe('Made with ZOQ Apps by maker.example');
    expect(await page.locator('#footer').getAttribute('rel')).toContain('noopener');
    const nested = page.frameLocator('#frame').frameLocator('#canvas-html-iframe');
    expect(await nested.locator('#t').textContent()).toBe('Grüße 🎉');
    await page.close();
  });

  it('renders a component with built-in libraries under the "shared" storage namespace', async () => {
    const code = [
      "import { Heart } from 'lucide-react';",
      "import { useState } from 'react';",
      'export default function App() {',
      "  const [n] = useState(() => { localStorage.setItem('seen', 'yes'); return 1; });",
      '  return <p id="c">Grüße 🎉 {n} <Heart /></p>;',
      '}',
    ].join('\n');
    const page = await open(buildShareLink({ name: 'Grüße.jsx', code }, base()));
    const root = page.frameLocator('#frame').locator('#c');
    await root.waitFor();
    expect(await root.textContent()).toBe('Grüße 🎉 1 ');
    expect(await root.locator('svg').count()).toBe(1);
    // The frame page shares this test site's origin, so its storage is the page's.
    expect(await page.evaluate(() => localStorage.getItem('__cv__:shared:seen'))).toBe('yes');
    expect(cdn.requests).toEqual([]);
    await page.close();
  });

  it.each([
    ['no fragment', ''],
    ['a numeric code', '#' + payload({ v: 1, name: 'a', code: 5 })],
    ['not base64url', '#%%%not-base64'],
    ['padding', '#' + payload({ code: 'ab' }) + '='],
    ['a truncated link', '#' + toBase64Url(JSON.stringify({ v: 1, name: 'a', code: 'Grüße 🎉' })).slice(0, -3)],
  ])('shows the invalid-link message for %s and never loads the frame', async (_name, fragment) => {
    const before = server.requests.length;
    const page = await open(base() + fragment);
    await page.waitForFunction((text) => document.getElementById('msg')!.textContent === text, INVALID_LINK_TEXT);
    expect(await page.title()).toBe('Shared canvas · ZOQ Apps');
    expect(await page.locator('#frame').getAttribute('src')).toBeNull();
    expect(await page.locator('#frame').isHidden()).toBe(true);
    expect(server.requests.slice(before).filter((p) => p.startsWith('/canvas-runtime/'))).toEqual([]);
    await page.close();
  });
});
