// Static file servers on 127.0.0.1 for page tests. Two ports stand for the two origins of the
// desktop shell: the app origin (the workbench page) and the canvas origin (frame pages), so a
// frame is cross-origin to the page that hosts it, as in the real web view.
import http from 'node:http';
import fs from 'node:fs/promises';
import path from 'node:path';
import type { AddressInfo } from 'node:net';

export const CONTENT_TYPES: Readonly<Record<string, string>> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.woff2': 'font/woff2',
  '.woff': 'font/woff',
  '.txt': 'text/plain; charset=utf-8',
};

/** An in-memory response; a string body is sent as UTF-8. */
export interface Route {
  body: string | Uint8Array;
  /** Default: from the path's extension, else text/plain. */
  type?: string;
  status?: number;
}

export interface StaticServerOptions {
  /** Folder served as the site root; omit to serve routes only. */
  root?: string;
  /** URL paths served from the root; others answer 404 (e.g. ['/canvas-runtime/']). Default: all. */
  allow?: readonly string[];
  /** Extra responses by exact URL path; they win over files. */
  routes?: Readonly<Record<string, Route>>;
}

export interface StaticServer {
  /** "http://127.0.0.1:<port>" */
  origin: string;
  url(pathname: string): string;
  /** Every URL path requested so far, in order (e.g. to prove nothing was fetched). */
  requests: string[];
  close(): Promise<void>;
}

function contentType(pathname: string): string {
  return CONTENT_TYPES[path.extname(pathname).toLowerCase()] ?? 'application/octet-stream';
}

// The URL path decoded and normalised ("/a/../b" -> "/b"), or null when it cannot be decoded.
function normalisePath(pathname: string): string | null {
  try {
    return path.posix.normalize(decodeURIComponent(pathname).replace(/\\/g, '/'));
  } catch {
    return null;
  }
}

async function readFromRoot(root: string, pathname: string): Promise<Buffer | null> {
  const relative = pathname.replace(/^\/+/, '');
  const file = path.resolve(root, relative === '' || relative.endsWith('/') ? relative + 'index.html' : relative);
  if (!file.startsWith(root + path.sep)) return null;
  try {
    return await fs.readFile(file);
  } catch {
    return null;
  }
}

/** Starts one server on 127.0.0.1 on a free port. */
export async function startStaticServer(options: StaticServerOptions): Promise<StaticServer> {
  const root = options.root ? path.resolve(options.root) : null;
  const requests: string[] = [];
  const server = http.createServer((req, res) => {
    void (async () => {
      const pathname = new URL(req.url ?? '/', 'http://127.0.0.1').pathname;
      requests.push(pathname);
      const headers = { 'Access-Control-Allow-Origin': '*', 'Cache-Control': 'no-store' };
      const route = options.routes?.[pathname];
      if (route) {
        res.writeHead(route.status ?? 200, { ...headers, 'Content-Type': route.type ?? contentType(pathname) });
        res.end(route.body);
        return;
      }
      const normal = normalisePath(pathname);
      const allowed = normal !== null && (!options.allow || options.allow.some((prefix) => normal.startsWith(prefix)));
      const body = root && allowed ? await readFromRoot(root, normal) : null;
      if (!body) {
        res.writeHead(404, { ...headers, 'Content-Type': 'text/plain; charset=utf-8' });
        res.end('not found');
        return;
      }
      res.writeHead(200, { ...headers, 'Content-Type': contentType(pathname) });
      res.end(body);
    })().catch(() => {
      res.destroy();
    });
  });
  await new Promise<void>((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => resolve());
  });
  const { port } = server.address() as AddressInfo;
  const origin = `http://127.0.0.1:${port}`;
  return {
    origin,
    url: (pathname) => origin + pathname,
    requests,
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}

/** The paths the canvas origin serves, as the desktop shell's canvas host does. */
export const CANVAS_ORIGIN_PATHS: readonly string[] = ['/canvas-runtime/', '/share-view/', '/viewer/'];

export interface TwoOriginServer {
  /** The workbench page's stand-in origin: the whole dist folder plus `appRoutes`. */
  app: StaticServer;
  /** The canvas origin: only the frame pages' folders of the dist folder, plus `canvasRoutes`. */
  canvas: StaticServer;
  close(): Promise<void>;
}

/**
 * Serves a built dist folder on two origins, like `quillo://app/` and `quillo://canvas/`.
 * Host test pages go in `appRoutes`, e.g. { '/test/host.html': { body: html } }.
 */
export async function startTwoOriginServer(options: {
  dist: string;
  appRoutes?: Record<string, Route>;
  canvasRoutes?: Record<string, Route>;
}): Promise<TwoOriginServer> {
  const app = await startStaticServer({ root: options.dist, routes: options.appRoutes });
  const canvas = await startStaticServer({ root: options.dist, allow: CANVAS_ORIGIN_PATHS, routes: options.canvasRoutes });
  return {
    app,
    canvas,
    close: async () => {
      await Promise.all([app.close(), canvas.close()]);
    },
  };
}

/**
 * Build settings that make a frame page built for these servers accept them: it runs only on
 * the canvas origin, under the app origin (or its own). Build after the servers listen.
 */
export function frameOriginEnv(server: Pick<TwoOriginServer, 'app' | 'canvas'>): Record<string, string> {
  return { VITE_CANVAS_ORIGIN: server.canvas.origin, VITE_WORKBENCH_ORIGIN: server.app.origin };
}
