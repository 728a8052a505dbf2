import { afterEach, describe, expect, it, vi } from 'vitest';

const seen: string[] = [];
const toJpeg = vi.hoisted(() => vi.fn());
const html2canvas = vi.hoisted(() => vi.fn());
vi.mock('html-to-image', () => ({ toJpeg }));
vi.mock('html2canvas', () => ({ default: html2canvas }));

import { capturePage, keepInPicture } from './screenshot';

afterEach(() => {
  vi.restoreAllMocks();
  seen.length = 0;
  document.body.innerHTML = '';
});

describe('capturePage', () => {
  it('draws the page with personal data redacted, then puts the page text back', async () => {
    document.body.innerHTML = '<p id="t">Mail jane@example.test</p><div id="corvel-widget-root"><span>x</span></div>';
    toJpeg.mockImplementation(async (body: HTMLElement, options: { filter(node: Node): boolean }) => {
      seen.push(body.querySelector('#t')!.textContent!);
      expect(options.filter(document.querySelector('#corvel-widget-root span')!)).toBe(false);
      return 'data:image/jpeg;base64,AA==';
    });
    expect(await capturePage()).toBe('data:image/jpeg;base64,AA==');
    expect(seen).toEqual(['Mail [EMAIL]']);
    expect(document.getElementById('t')!.textContent).toBe('Mail jane@example.test');
  });

  it('falls back to html2canvas, and answers null when both fail', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    toJpeg.mockRejectedValue(new Error('tainted'));
    html2canvas.mockResolvedValueOnce({ toDataURL: () => 'data:image/jpeg;base64,BB==' }).mockRejectedValueOnce(new Error('no'));
    expect(await capturePage()).toBe('data:image/jpeg;base64,BB==');
    expect(warn).toHaveBeenCalledWith('[Feedback] html-to-image failed, falling back to html2canvas:', expect.any(Error));
    expect(await capturePage()).toBeNull();
    expect(warn).toHaveBeenCalledWith('[Feedback] Screenshot capture failed (both methods):', expect.any(Error));
  });
});

describe('keepInPicture', () => {
  it.each([
    ['<div data-html2canvas-ignore="true"></div>', false],
    ['<link rel="stylesheet" href="https://fonts.example.test/a.css">', false],
    ['<link rel="stylesheet" href="https://fonts.example.test/a.css" crossorigin="anonymous">', true],
    ['<link rel="stylesheet" href="/assets/index.css">', true],
    ['<p>text</p>', true],
  ])('%s: %s', (html, kept) => {
    document.body.innerHTML = html;
    expect(keepInPicture(document.body.firstElementChild!)).toBe(kept);
  });
});
