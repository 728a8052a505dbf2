import { describe, expect, it } from 'vitest';
import { buildShareLink, encodeShareLinkPayload, isShareLinkEnabled, toBase64Url } from './shareLink';

// An independent decoder: Node's own base64url.
function decode(payload: string): string {
  return Buffer.from(payload, 'base64url').toString('utf8');
}

describe('share links', () => {
  it.each([
    ['', ''],
    ['f', 'Zg'],
    ['fo', 'Zm8'],
    ['foo', 'Zm9v'],
    ['\u00ff\u00fe', 'w7_Dvg'],
    ['>>>???', 'Pj4-Pz8_'],
    ['日本語 🎉', Buffer.from('日本語 🎉').toString('base64url')],
  ])('base64url of %j is %j', (text, expected) => {
    expect(toBase64Url(text)).toBe(expected);
  });

  it('encodes {v, name, code} in that order without spaces, as UTF-8', () => {
    const canvas = { name: 'Ünïcode ✓.jsx', code: 'const s = "日本語 🎉";' };
    const payload = encodeShareLinkPayload(canvas);
    expect(payload).not.toMatch(/[=+/]/);
    expect(decode(payload)).toBe('{"v":1,"name":"Ünïcode ✓.jsx","code":"const s = \\"日本語 🎉\\";"}');
  });

  it('handles megabytes of code', () => {
    const code = 'x'.repeat(3 * 1024 * 1024) + '✓';
    const payload = encodeShareLinkPayload({ name: 'big.jsx', code });
    expect(payload).toBe(Buffer.from(JSON.stringify({ v: 1, name: 'big.jsx', code }), 'utf8').toString('base64url'));
  });

  it('puts the payload after the base address and "#"', () => {
    const canvas = { name: 'a', code: 'b' };
    expect(buildShareLink(canvas, 'https://view.example/share/')).toBe('https://view.example/share/#' + encodeShareLinkPayload(canvas));
    expect(buildShareLink(canvas, '')).toBe('#' + encodeShareLinkPayload(canvas));
  });

  it('is off with the shipped empty base address', () => {
    expect(isShareLinkEnabled()).toBe(false);
    expect(buildShareLink({ name: 'a', code: 'b' })).toBe('#' + encodeShareLinkPayload({ name: 'a', code: 'b' }));
    expect(isShareLinkEnabled('https://view.example/')).toBe(true);
  });
});
