import { describe, expect, it } from 'vitest';
import { isSmokeMode, showsAttribution, titleOf } from './manifest';

describe('what the page reads of the manifest', () => {
  it.each([
    [{ windowTitle: 'Board', appName: 'Notes' }, 'Board'],
    [{ windowTitle: '', appName: 'Notes' }, 'Notes'],
    [{ appName: 'Notes' }, 'Notes'],
    [{ windowTitle: '', appName: '' }, 'App'],
    [{}, 'App'],
    [{ windowTitle: 7, appName: null }, 'App'],
  ])('title of %j is %s', (manifest, title) => {
    expect(titleOf(manifest)).toBe(title);
  });

  it.each([
    [undefined, false],
    [false, false],
    [0, false],
    ['', false],
    [null, false],
    [true, true],
    [1, true],
    ['false', true], // any other value, a text included
    [{}, true],
  ])('smoke %j: %s', (smoke, on) => {
    expect(isSmokeMode(smoke === undefined ? {} : { smoke })).toBe(on);
  });

  it.each([
    [undefined, true],
    [false, false],
    [0, true],
    [null, true],
    ['false', true],
  ])('attribution %j shows the splash: %s', (attribution, shown) => {
    expect(showsAttribution(attribution === undefined ? {} : { attribution })).toBe(shown);
  });
});
