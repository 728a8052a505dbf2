import { describe, expect, it } from 'vitest';
import { frameRefusal, isHostOrigin, originOf, type FrameOrigins } from './origins';

const ORIGINS: FrameOrigins = { canvas: 'quillo://canvas', parents: ['quillo://app', 'quillo://canvas'] };

describe('where the frame page runs', () => {
  it.each([
    ['the workbench page hosts it on the canvas origin', 'quillo://canvas', 'quillo://app', true],
    ['the share-view page beside it hosts it', 'quillo://canvas', 'quillo://canvas', true],
    ['served on the app host (same origin as the bridge)', 'quillo://app', 'quillo://app', false],
    ['a foreign site frames it', 'quillo://canvas', 'https://example.com', false],
    ['opened as a top page', 'quillo://canvas', null, false],
    ['a local file', 'file://', 'quillo://app', false],
  ])('%s', (_case, own, parent, runs) => {
    expect(frameRefusal(own, parent, ORIGINS) === null).toBe(runs);
  });

  it('names the origin it refuses', () => {
    expect(frameRefusal('quillo://app', 'quillo://app', ORIGINS)).toBe('The canvas frame runs only on quillo://canvas, not on quillo://app.');
  });

  it.each([
    ['quillo://app', true],
    ['quillo://canvas', true],
    ['null', false],
    ['http://127.0.0.1:4000', false],
  ])('messages from %s are host messages: %s', (origin, expected) => {
    expect(isHostOrigin(origin, ORIGINS)).toBe(expected);
  });

  it.each([
    [{ origin: 'http://127.0.0.1:4100', protocol: 'http:', host: '127.0.0.1:4100' }, 'http://127.0.0.1:4100'],
    [{ origin: 'null', protocol: 'quillo:', host: 'canvas' }, 'quillo://canvas'],
    [{ origin: 'quillo://canvas', protocol: 'quillo:', host: 'canvas' }, 'quillo://canvas'],
    [{ origin: 'null', protocol: 'about:', host: '' }, 'null'],
  ])('origin of %j is %s', (location, expected) => {
    expect(originOf(location)).toBe(expected);
  });
});
