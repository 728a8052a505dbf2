/**
 * Packaged apps for the end-to-end tests: the runtime copied under the app's name into a folder
 * of its own beside a manifest, started under the driver in a sandbox.
 */
import { copyFileSync, mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { deflateSync } from 'node:zlib';
import { inPage, runtimeBinary, startProgram, type Program, type Sandbox } from './session';

/** The runtime copied into `<sandbox>/<folder>/`, with `manifest` (text or bytes) beside it unless null. */
export function makeApp(box: Sandbox, folder: string, manifest: string | Buffer | null): string {
  const dir = path.join(box.root, folder);
  mkdirSync(dir, { recursive: true });
  const exe = path.join(dir, 'ZOQ Apps Runtime');
  copyFileSync(runtimeBinary, exe);
  if (manifest !== null) writeFileSync(path.join(dir, 'manifest.json'), manifest);
  return exe;
}

export async function startApp(box: Sandbox, exe: string, env: Record<string, string> = {}): Promise<Program> {
  return startProgram({ binary: exe, sandbox: box, env: { MESA_SHADER_CACHE_DISABLE: 'true', ...env } });
}

export const invoke = <T = unknown>(program: Program, command: string, args: Record<string, unknown> = {}) =>
  inPage<T>(program.browser, `(c, a) => window.__QUILLO__.invoke(c, a)`, command, args);

/** The text a command rejects with, or "resolved". */
export const refusal = (program: Program, command: string, args: Record<string, unknown> = {}) =>
  inPage<string>(program.browser, `(c, a) => window.__QUILLO__.invoke(c, a).then(() => 'resolved', (e) => String(e))`, command, args);

/** Waits until the page's `document.body.innerText` contains `text`; returns the whole text. */
export async function waitForText(program: Program, text: string, timeout = 60_000): Promise<string> {
  let body = '';
  await program.browser.waitUntil(
    async () => {
      body = await program.browser.execute(() => document.body.innerText);
      return body.includes(text);
    },
    { timeout, timeoutMsg: `no "${text}" in the page; it shows: ${body.slice(0, 500)}` },
  );
  return body;
}

/** A PNG of one colour (RGBA), for icons. */
export function solidPng(size: number, rgba: [number, number, number, number]): Buffer {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (buf: Buffer) => {
    let c = 0xffffffff;
    for (const b of buf) c = crcTable[(c ^ b) & 0xff]! ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type: string, data: Buffer) => {
    const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
    const out = Buffer.alloc(8 + data.length + 4);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc(body), 8 + data.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 6, 0, 0, 0], 8);
  const row = Buffer.concat([Buffer.from([0]), Buffer.from(Array.from({ length: size }, () => rgba).flat())]);
  const pixels = Buffer.concat(Array.from({ length: size }, () => row));
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(pixels)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

/** An ICO file holding one PNG-encoded image. */
export function icoOf(png: Buffer, size: number): Buffer {
  const head = Buffer.alloc(22);
  head.writeUInt16LE(0, 0);
  head.writeUInt16LE(1, 2);
  head.writeUInt16LE(1, 4);
  head.set([size & 0xff, size & 0xff, 0, 0], 6);
  head.writeUInt16LE(1, 10);
  head.writeUInt16LE(32, 12);
  head.writeUInt32LE(png.length, 14);
  head.writeUInt32LE(22, 18);
  return Buffer.concat([head, png]);
}
