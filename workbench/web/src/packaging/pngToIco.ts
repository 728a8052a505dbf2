/** Wraps a PNG, byte for byte, in a one-image ICO container. */

const PNG_SIGNATURE = [137, 80, 78, 71, 13, 10, 26, 10];
const HEADER_SIZE = 22;

function toBytes(input: unknown): Uint8Array {
  // Tags, not instanceof: bytes may come from another realm (a test's Node buffers).
  const tag = Object.prototype.toString.call(input);
  if (tag === '[object Uint8Array]') return input as Uint8Array;
  if (tag === '[object ArrayBuffer]') return new Uint8Array(input as ArrayBuffer);
  if (Array.isArray(input) && input.every((n) => typeof n === 'number')) return Uint8Array.from(input);
  throw new Error('pngToIco: expected a Uint8Array, ArrayBuffer, or number[]');
}

/** ICO stores sizes of 256 and more as 0. */
const sizeByte = (size: number) => (size >= 256 ? 0 : size);

export function pngToIco(input: Uint8Array | ArrayBuffer | number[]): Uint8Array {
  const png = toBytes(input);
  if (png.length < PNG_SIGNATURE.length || PNG_SIGNATURE.some((b, i) => png[i] !== b)) {
    throw new Error('pngToIco: input is not a PNG (bad signature)');
  }
  if (png.length < 24) throw new Error('pngToIco: PNG too short to contain an IHDR header');
  const view = new DataView(png.buffer, png.byteOffset, png.byteLength);
  const width = view.getUint32(16, false);
  const height = view.getUint32(20, false);
  if (width === 0 || height === 0) throw new Error('pngToIco: PNG reports a zero dimension');

  const ico = new Uint8Array(HEADER_SIZE + png.length);
  const out = new DataView(ico.buffer);
  out.setUint16(0, 0, true);
  out.setUint16(2, 1, true);
  out.setUint16(4, 1, true);
  out.setUint8(6, sizeByte(width));
  out.setUint8(7, sizeByte(height));
  out.setUint8(8, 0);
  out.setUint8(9, 0);
  out.setUint16(10, 1, true);
  out.setUint16(12, 32, true);
  out.setUint32(14, png.length, true);
  out.setUint32(18, HEADER_SIZE, true);
  ico.set(png, HEADER_SIZE);
  return ico;
}
