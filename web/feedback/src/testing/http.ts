// Shared plumbing of the stand-in servers: 127.0.0.1 only, CORS for any page origin, request log.
import http from 'node:http';
import type { AddressInfo } from 'node:net';
import { WebSocketServer } from 'ws';

export interface RecordedRequest {
  method: string;
  path: string;
  query: URLSearchParams;
  headers: http.IncomingHttpHeaders;
  body: Buffer;
  json?: unknown;
}

export interface Answer {
  status: number;
  body?: string | Buffer;
  headers?: Record<string, string>;
}

/** 'hang': never answers; 'cut': starts a JSON answer and drops the connection mid-body. */
export type Handler = (request: RecordedRequest) => Answer | Promise<Answer> | 'hang' | 'cut';

export const json = (status: number, value: unknown, headers: Record<string, string> = {}): Answer => ({
  status,
  body: value === undefined ? '' : JSON.stringify(value),
  headers: { 'content-type': 'application/json; charset=utf-8', ...headers },
});

export interface StandInServer {
  origin: string;
  port: number;
  server: http.Server;
  sockets: WebSocketServer;
  requests: RecordedRequest[];
  preflights: { path: string; origin?: string; headers?: string }[];
  close(): Promise<void>;
}

function corsHeaders(request: http.IncomingMessage): Record<string, string> {
  return {
    'access-control-allow-origin': request.headers.origin ?? '*',
    'access-control-expose-headers': 'content-range, x-request-id',
    vary: 'Origin',
  };
}

/** Listens on 127.0.0.1 (port 0: any free one; a fixed port is retried while it is taken). */
export async function startStandIn(handle: Handler, port = 0): Promise<StandInServer> {
  const requests: RecordedRequest[] = [];
  const preflights: StandInServer['preflights'] = [];
  const open = new Set<http.ServerResponse>();
  const server = http.createServer((req, res) => {
    const url = new URL(req.url ?? '/', 'http://127.0.0.1');
    if (req.method === 'OPTIONS') {
      preflights.push({ path: url.pathname, origin: req.headers.origin, headers: req.headers['access-control-request-headers'] });
      res.writeHead(204, {
        ...corsHeaders(req),
        'access-control-allow-methods': 'GET, POST, PATCH, PUT, DELETE, OPTIONS',
        'access-control-allow-headers': req.headers['access-control-request-headers'] ?? '*',
        'access-control-max-age': '600',
      });
      res.end();
      return;
    }
    const chunks: Buffer[] = [];
    req.on('data', (chunk: Buffer) => chunks.push(chunk));
    req.on('end', async () => {
      const body = Buffer.concat(chunks);
      const recorded: RecordedRequest = { method: req.method ?? 'GET', path: url.pathname, query: url.searchParams, headers: req.headers, body };
      const type = req.headers['content-type'] ?? '';
      if (type.includes('json') && body.length > 0) {
        try {
          recorded.json = JSON.parse(body.toString('utf8'));
        } catch {
          recorded.json = undefined;
        }
      }
      requests.push(recorded);
      let answer: Answer | 'hang' | 'cut';
      try {
        answer = await handle(recorded);
      } catch (error) {
        answer = json(500, { message: String(error) });
      }
      if (answer === 'hang') {
        open.add(res);
        return;
      }
      if (answer === 'cut') {
        res.writeHead(200, { ...corsHeaders(req), 'content-type': 'application/json', 'content-length': '200' });
        res.write('{"id": "half');
        setTimeout(() => res.socket?.destroy(), 20);
        return;
      }
      res.writeHead(answer.status, { ...corsHeaders(req), ...answer.headers });
      res.end(answer.body ?? '');
    });
  });
  // Idle connections are closed by the client first (Node's fetch after 4 s); a server closing
  // at the same moment would fail the request that reuses the connection.
  server.keepAliveTimeout = 60_000;
  const sockets = new WebSocketServer({ server });
  for (let attempt = 0; ; attempt++) {
    try {
      await new Promise<void>((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, '127.0.0.1', () => {
          server.off('error', reject);
          resolve();
        });
      });
      break;
    } catch (error) {
      if (port === 0 || (error as NodeJS.ErrnoException).code !== 'EADDRINUSE' || attempt > 120) throw error;
      await new Promise((resolve) => setTimeout(resolve, 500));
    }
  }
  const actualPort = (server.address() as AddressInfo).port;
  return {
    origin: `http://127.0.0.1:${actualPort}`,
    port: actualPort,
    server,
    sockets,
    requests,
    preflights,
    close: async () => {
      for (const res of open) res.destroy();
      for (const client of sockets.clients) client.terminate();
      sockets.close();
      server.closeAllConnections();
      await new Promise<void>((resolve) => server.close(() => resolve()));
    },
  };
}
