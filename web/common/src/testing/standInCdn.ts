// A stand-in for the public ES-module and script CDNs, on 127.0.0.1, for page tests. It serves a
// few ES modules under /esm/ (one of them imports `react`, as CDN modules built with react kept
// external do) and nothing under /npm/ unless a test adds it. Every request is recorded.
import http from 'node:http';
import type { AddressInfo } from 'node:net';

export interface CdnModule {
  body: string;
  status?: number;
  /** Never answer (a network that drops packets). */
  hang?: boolean;
  /** Answer after this many milliseconds. */
  delayMs?: number;
  type?: string;
}

/** ES modules the stand-in serves by default, by module name (the path after /esm/). */
export const STAND_IN_MODULES: Readonly<Record<string, CdnModule>> = {
  // A module with named exports only.
  'tiny-format': {
    body: `export function shout(text) { return String(text).toUpperCase() + '!'; }
export const VERSION = '1.0.0';`,
  },
  // Default and named exports together.
  'tiny-greeter': {
    body: `export default function greet(name) { return 'Hello, ' + name; }
export const punctuation = '!';`,
  },
  // Imports react (kept external): hooks only work when it shares the page's React.
  'tiny-counter': {
    body: `import React, { useState } from 'react';
export default function Counter({ start = 0 }) {
  const [count, setCount] = useState(start);
  return React.createElement('button', { id: 'cdn-counter', onClick: () => setCount(count + 1) }, 'count ' + count);
}`,
  },
  'never-answers': { body: '', hang: true },
  'not-there': { body: 'not found', status: 404, type: 'text/plain' },
  'broken-syntax': { body: 'export default function (' },
};

export interface StandInCdn {
  origin: string;
  /** ES-module CDN base URL ("<origin>/esm"). */
  esmBaseUrl: string;
  /** Script CDN base URL ("<origin>/npm"). */
  scriptBaseUrl: string;
  /** Request paths with their query, in order. */
  requests: string[];
  /** Adds or replaces a module under /esm/. */
  setModule(name: string, module: CdnModule): void;
  /** Adds or replaces a file under /npm/ (path after /npm/). */
  setScript(path: string, module: CdnModule): void;
  close(): Promise<void>;
}

export async function startStandInCdn(): Promise<StandInCdn> {
  const modules = new Map<string, CdnModule>(Object.entries(STAND_IN_MODULES));
  const scripts = new Map<string, CdnModule>();
  const requests: string[] = [];
  const server = http.createServer((req, res) => {
    const url = new URL(req.url ?? '/', 'http://127.0.0.1');
    requests.push(url.pathname + url.search);
    let entry: CdnModule | undefined;
    let type = 'text/javascript; charset=utf-8';
    if (url.pathname.startsWith('/esm/')) entry = modules.get(decodeURIComponent(url.pathname.slice(5)));
    else if (url.pathname.startsWith('/npm/')) entry = scripts.get(decodeURIComponent(url.pathname.slice(5)));
    if (!entry) {
      entry = { body: 'not found', status: 404 };
      type = 'text/plain; charset=utf-8';
    }
    if (entry.hang) return;
    const send = () => {
      res.writeHead(entry.status ?? 200, {
        'Content-Type': entry.type ?? type,
        'Access-Control-Allow-Origin': '*',
        'Cache-Control': 'no-store',
      });
      res.end(entry.body);
    };
    if (entry.delayMs) setTimeout(send, entry.delayMs);
    else send();
  });
  await new Promise<void>((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => resolve());
  });
  const { port } = server.address() as AddressInfo;
  const origin = `http://127.0.0.1:${port}`;
  return {
    origin,
    esmBaseUrl: `${origin}/esm`,
    scriptBaseUrl: `${origin}/npm`,
    requests,
    setModule: (name, module) => void modules.set(name, module),
    setScript: (path, module) => void scripts.set(path, module),
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
