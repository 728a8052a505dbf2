// A stand-in for the analytics service's ingestion host on 127.0.0.1: it answers every request
// as the service would accept it and records what arrived, decoding the client's compressed and
// batched payloads into plain events.
import http from 'node:http';
import zlib from 'node:zlib';
import type { AddressInfo } from 'node:net';

export interface ReceivedRequest {
  method: string;
  /** URL path without the query. */
  path: string;
  query: Record<string, string>;
}

export interface ReceivedEvent {
  event: string;
  properties: Record<string, unknown>;
  /** Other top-level fields of the event ($set, $set_once, timestamp, ...). */
  rest: Record<string, unknown>;
}

export interface StandInIngestion {
  /** "http://127.0.0.1:<port>", the analytics host setting of a test build. */
  origin: string;
  requests: ReceivedRequest[];
  events: ReceivedEvent[];
  /** Resolves once `count` events have arrived; rejects after `timeoutMs`. */
  waitForEvents(count: number, timeoutMs?: number): Promise<ReceivedEvent[]>;
  close(): Promise<void>;
}

function decodeBody(body: Buffer, query: URLSearchParams, contentType: string): unknown {
  const compression = query.get('compression');
  let text: string;
  if (compression === 'gzip-js' || (body[0] === 0x1f && body[1] === 0x8b)) {
    text = zlib.gunzipSync(body).toString('utf8');
  } else if (compression === 'base64' || contentType.includes('application/x-www-form-urlencoded')) {
    const data = new URLSearchParams(body.toString('utf8')).get('data') ?? '';
    text = Buffer.from(data, 'base64').toString('utf8');
  } else {
    text = body.toString('utf8');
  }
  return text === '' ? [] : JSON.parse(text);
}

function toEvents(payload: unknown): ReceivedEvent[] {
  const list = Array.isArray(payload) ? payload : isObject(payload) && Array.isArray(payload.batch) ? payload.batch : [payload];
  return list.filter(isObject).map((entry) => {
    const { event, properties, ...rest } = entry;
    return { event: String(event), properties: isObject(properties) ? properties : {}, rest };
  });
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

export async function startStandInIngestion(): Promise<StandInIngestion> {
  const requests: ReceivedRequest[] = [];
  const events: ReceivedEvent[] = [];
  const waiters = new Set<() => void>();

  const server = http.createServer((req, res) => {
    const url = new URL(req.url ?? '/', 'http://127.0.0.1');
    requests.push({ method: req.method ?? '', path: url.pathname, query: Object.fromEntries(url.searchParams) });
    const cors = {
      'Access-Control-Allow-Origin': req.headers.origin ?? '*',
      'Access-Control-Allow-Credentials': 'true',
      'Access-Control-Allow-Methods': 'GET, POST, OPTIONS',
      'Access-Control-Allow-Headers': req.headers['access-control-request-headers'] ?? 'content-type',
      Vary: 'Origin',
    };
    if (req.method === 'OPTIONS') {
      res.writeHead(204, cors);
      res.end();
      return;
    }
    const chunks: Buffer[] = [];
    req.on('data', (chunk: Buffer) => chunks.push(chunk));
    req.on('end', () => {
      if (req.method === 'POST' && /^\/(i\/v0\/)?e\/?$/.test(url.pathname)) {
        try {
          events.push(...toEvents(decodeBody(Buffer.concat(chunks), url.searchParams, req.headers['content-type'] ?? '')));
        } catch (error) {
          events.push({ event: '<undecodable>', properties: { error: String(error) }, rest: {} });
        }
        for (const wake of waiters) wake();
      }
      res.writeHead(200, { ...cors, 'Content-Type': 'application/json' });
      res.end('{"status":1}');
    });
  });
  await new Promise<void>((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => resolve());
  });
  const { port } = server.address() as AddressInfo;

  return {
    origin: `http://127.0.0.1:${port}`,
    requests,
    events,
    waitForEvents(count, timeoutMs = 20_000) {
      return new Promise((resolve, reject) => {
        const check = () => {
          if (events.length < count) return;
          cleanup();
          resolve(events.slice());
        };
        const timer = setTimeout(() => {
          cleanup();
          reject(new Error(`expected ${count} events, got ${events.length}: ${events.map((e) => e.event).join(', ')}`));
        }, timeoutMs);
        const cleanup = () => {
          clearTimeout(timer);
          waiters.delete(check);
        };
        waiters.add(check);
        check();
      });
    },
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
