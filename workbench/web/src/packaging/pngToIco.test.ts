import { describe, expect, it } from 'vitest';
import { pngToIco } from './pngToIco';

/** A PNG signature and IHDR with the given size, followed by `extra` bytes. */
function png(width: number, height: number, extra = 4): Uint8Array {
  const bytes = new Uint8Array(24 + extra);
  bytes.set([137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82]);
  const view = new DataView(bytes.buffer);
  view.setUint32(16, width);
  view.setUint32(20, height);
  bytes.fill(7, 24);
  return bytes;
}

describe('pngToIco', () => {
  it('writes the one-image header and the PNG byte for byte', () => {
    const input = png(32, 16);
    const ico = pngToIco(input);
    expect([...ico.subarray(0, 22)]).toEqual([0, 0, 1, 0, 1, 0, 32, 16, 0, 0, 1, 0, 32, 0, 28, 0, 0, 0, 22, 0, 0, 0]);
    expect([...ico.subarray(22)]).toEqual([...input]);
  });

  it.each([
    ['512 x 512', 512, 512, [0, 0]],
    ['48 x 300', 48, 300, [48, 0]],
    ['255 x 256', 255, 256, [255, 0]],
    ['a width above 2^31 is unsigned, so large', 0x80000001, 1, [0, 1]],
  ])('size bytes of %s', (_why, width, height, bytes) => {
    expect([...pngToIco(png(width, height)).subarray(6, 8)]).toEqual(bytes);
  });

  it('accepts a raw buffer and a list of numbers', () => {
    const input = png(1, 1);
    expect(pngToIco(input.buffer as ArrayBuffer)).toEqual(pngToIco(input));
    expect(pngToIco([...input])).toEqual(pngToIco(input));
  });

  it.each([
    ['a text', 'PNG', 'pngToIco: expected a Uint8Array, ArrayBuffer, or number[]'],
    ['a list holding a text', [137, 'P'], 'pngToIco: expected a Uint8Array, ArrayBuffer, or number[]'],
    ['a JPEG', Uint8Array.from([0xff, 0xd8, 0xff, 0xe0, 0, 16, 74, 70, 73, 70, 0, 1, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0]), 'pngToIco: input is not a PNG (bad signature)'],
    ['7 bytes', Uint8Array.from([137, 80, 78, 71, 13, 10, 26]), 'pngToIco: input is not a PNG (bad signature)'],
    ['signature only', png(1, 1).subarray(0, 23), 'pngToIco: PNG too short to contain an IHDR header'],
    ['zero width', png(0, 5), 'pngToIco: PNG reports a zero dimension'],
    ['zero height', png(5, 0), 'pngToIco: PNG reports a zero dimension'],
  ])('refuses %s', (_why, input, message) => {
    expect(() => pngToIco(input as never)).toThrow(new Error(message));
  });
});
