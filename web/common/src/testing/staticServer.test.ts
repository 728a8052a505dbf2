// @vitest-environment node
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import fs from 'node:fs/promises';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { startTwoOriginServer, type TwoOriginServer } from './staticServer';

// Raw requests, so paths such as /../ reach the server unnormalised.
function get(origin: string, rawPath: string): Promise<{ status: number; type: string; body: string }> {
  const { hostname, port } = new URL(origin);
  return new Promise((resolve, reject) => {
    http
      .get({ hostname, port, path: rawPath }, (res) => {
        let body = '';
        res.setEncoding('utf8');
        res.on('data', (chunk) => (body += chunk));
        res.on('end', () => resolve({ status: res.statusCode ?? 0, type: String(res.headers['content-type']), body }));
      })
      .on('error', reject);
  });
}

describe('two-origin static server', () => {
  let dir: string;
  let server: TwoOriginServer;

  beforeAll(async () => {
    const base = await fs.mkdtemp(path.join(os.tmpdir(), 'quillo-static-'));
    dir = path.join(base, 'dist');
    await fs.mkdir(path.join(dir, 'canvas-runtime'), { recursive: true });
    await fs.writeFile(path.join(dir, 'index.html'), '<title>app</title>');
    await fs.writeFile(path.join(dir, 'canvas-runtime', 'index.html'), '<title>frame</title>');
    await fs.writeFile(path.join(dir, 'canvas-runtime', 'bootstrap.js'), 'export {};');
    await fs.writeFile(path.join(base, 'secret.txt'), 'outside');
    server = await startTwoOriginServer({ dist: dir, appRoutes: { '/test/host.html': { body: '<title>host</title>' } } });
  });
  afterAll(async () => {
    await server.close();
    await fs.rm(path.dirname(dir), { recursive: true, force: true });
  });

  it('listens on two different origins of 127.0.0.1', () => {
    expect(server.app.origin).toMatch(/^http:\/\/127\.0\.0\.1:\d+$/);
    expect(server.canvas.origin).toMatch(/^http:\/\/127\.0\.0\.1:\d+$/);
    expect(server.app.origin).not.toBe(server.canvas.origin);
  });

  it.each([
    ['app', '/', 200, '<title>app</title>'],
    ['app', '/test/host.html', 200, '<title>host</title>'],
    ['app', '/canvas-runtime/', 200, '<title>frame</title>'],
    ['canvas', '/canvas-runtime/index.html', 200, '<title>frame</title>'],
    ['canvas', '/canvas-runtime/bootstrap.js', 200, 'export {};'],
    ['canvas', '/index.html', 404, 'not found'],
    ['canvas', '/test/host.html', 404, 'not found'],
    ['canvas', '/canvas-runtime/missing.js', 404, 'not found'],
    ['app', '/../secret.txt', 404, 'not found'],
    ['app', '/%2e%2e/secret.txt', 404, 'not found'],
    ['canvas', '/canvas-runtime/..%2f..%2fsecret.txt', 404, 'not found'],
    ['canvas', '/canvas-runtime/..%2findex.html', 404, 'not found'],
    ['canvas', '/canvas-runtime/..\\index.html', 404, 'not found'],
    ['app', '/%E0%A4%A', 404, 'not found'],
  ] as const)('%s %s -> %d', async (which, rawPath, status, body) => {
    const res = await get(server[which].origin, rawPath);
    expect({ status: res.status, body: res.body }).toEqual({ status, body });
  });

  it('names content types, so module scripts load', async () => {
    expect((await get(server.canvas.origin, '/canvas-runtime/bootstrap.js')).type).toBe('text/javascript; charset=utf-8');
    expect((await get(server.canvas.origin, '/canvas-runtime/index.html')).type).toBe('text/html; charset=utf-8');
  });
});
