// @vitest-environment node
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';

// The mark is shown as an image, a document without the page's web fonts: letters typed in it
// would be drawn in whatever font the machine has, after the engine searched the system's fonts
// on the first frame for each family named.
describe('the mark', () => {
  it.each([['src/assets/logo.svg'], ['public/favicon.svg']])('%s draws its letters as outlines', (file) => {
    const svg = readFileSync(new URL(`../../${file}`, import.meta.url), 'utf8');
    expect(svg).not.toMatch(/<text\b/);
    expect(svg).toMatch(/<path\b/);
  });
});
