import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { startLocalServerStandIn, type LocalServerStandIn } from '../testing/localServerStandIn';
import type { FeedbackEvent } from '../records';
import { createHttpAdapter } from './httpAdapter';
import { createHybridAdapter } from './hybridAdapter';
import { subscribeNotificationSocket } from './notificationSocket';

// Real sockets and renders: generous limits, so a loaded machine slows these tests without failing them.
vi.setConfig({ testTimeout: 20_000 });


const event = { type: 'feedback', project_id: 'p1', title: 'Hello', event_id: 'e-1', context: {} } as unknown as FeedbackEvent;

let server: LocalServerStandIn;
beforeAll(async () => {
  server = await startLocalServerStandIn();
});
afterAll(() => server.close());
beforeEach(() => {
  server.overrides.length = 0;
  server.reports.length = 0;
  server.requests.length = 0;
  server.socketMessages.length = 0;
  server.socketUrls.length = 0;
});
afterEach(() => vi.restoreAllMocks());

describe('HTTP adapter', () => {
  it('posts the report with its headers and answers the id', async () => {
    const adapter = createHttpAdapter({ endpoint: `${server.origin}/api/feedback`, headers: { 'X-App': 'quillo' }, getToken: () => 'tok' });
    expect(await adapter.submit(event)).toEqual({ success: true, id: 'report-1' });
    const [request] = server.requests;
    expect(request.headers).toMatchObject({ 'content-type': 'application/json', authorization: 'Bearer tok', 'x-app': 'quillo' });
    expect(server.reports).toEqual([event]);
    expect(adapter.baseUrl).toBe(server.origin);
  });

  it.each([
    ['details of a 422', { status: 422, body: JSON.stringify({ error: 'bad', details: [{ message: 'a' }, { message: 'b' }] }) }, 'a, b'],
    ['the error of a JSON answer', { status: 400, body: JSON.stringify({ error: 'Title missing' }) }, 'Title missing'],
    ['a body that is not JSON', { status: 500, body: 'Internal trouble' }, 'Server error: 500 - Internal trouble'],
    ['a JSON body of the wrong shape', { status: 503, body: '[1,2]' }, 'Server error: 503'],
  ])('fails with %s', async (_name, answer, error) => {
    server.overrides.push({ path: /^\/api\/feedback$/, answer: () => answer });
    const adapter = createHttpAdapter({ endpoint: `${server.origin}/api/feedback` });
    expect(await adapter.submit(event)).toEqual({ success: false, error });
  });

  it('gives up on a server that never answers, and on one that drops the answer', async () => {
    server.overrides.push({ path: /^\/api\/feedback$/, answer: () => 'hang' });
    const slow = createHttpAdapter({ endpoint: `${server.origin}/api/feedback`, timeout: 200 });
    expect(await slow.submit(event)).toEqual({ success: false, error: 'Request timed out' });
    server.overrides[0] = { path: /^\/api\/feedback$/, answer: () => 'cut' };
    const cut = await slow.submit(event);
    expect(cut.success).toBe(false);
    expect(cut.error).toBeTruthy();
  });

  it('counts an empty or non-JSON success body as an empty answer', async () => {
    server.overrides.push({ path: /^\/api\/feedback$/, answer: () => ({ status: 200, body: 'ok' }) });
    expect(await createHttpAdapter({ endpoint: `${server.origin}/api/feedback` }).submit(event)).toEqual({ success: true });
  });

  it('lists and marks notifications on the notifications address', async () => {
    server.notifications.push({ id: 'a/b', project_id: 'p1', read: false }, { id: 'n2', project_id: 'p2', read: false });
    const adapter = createHttpAdapter({ endpoint: `${server.origin}/api/feedback/` });
    expect(await adapter.getNotifications!('p1', 'u')).toEqual({ data: [{ id: 'a/b', project_id: 'p1', read: false }], unread_count: 1 });
    await adapter.markNotificationRead!('a/b');
    expect(server.requests.at(-1)!.path).toBe('/api/notifications/a%2Fb/read');
    await adapter.markAllNotificationsRead!('p2', 'u');
    expect(server.notifications.map((n) => n.read)).toEqual([true, true]);
    expect(server.requests.some((r) => r.query.has('user_id'))).toBe(false);
  });
});

describe('notification socket', () => {
  it('sends the token in its first message, not in its address, and hears new notifications', async () => {
    const changes: number[] = [];
    const stop = subscribeNotificationSocket(`${server.origin.replace('http', 'ws')}/api/notifications/ws/`, 'p 1', 'u', () => changes.push(1), async () => 'secret-token');
    await vi.waitFor(() => expect(server.socketMessages).toHaveLength(1), { timeout: 5000 });
    expect(server.socketUrls).toEqual(['/api/notifications/ws?project_id=p%201']);
    expect(JSON.parse(server.socketMessages[0].message)).toEqual({ type: 'auth', token: 'secret-token' });
    expect(server.notifyAll()).toBe(1);
    await vi.waitFor(() => expect(changes).toEqual([1]), { timeout: 5000 });
    stop();
  });

  it('reconnects after 1, 2, 4, 8 and 16 s, then every 30 s, and after an open starts again at 1 s', async () => {
    const opened: number[] = [];
    class FakeSocket {
      static instances: FakeSocket[] = [];
      onopen?: () => void;
      onclose?: () => void;
      onmessage?: unknown;
      onerror?: unknown;
      constructor() {
        FakeSocket.instances.push(this);
        opened.push(Date.now());
      }
      send() {}
      close() {}
    }
    vi.useFakeTimers();
    vi.stubGlobal('WebSocket', FakeSocket);
    try {
      const stop = subscribeNotificationSocket('ws://127.0.0.1:1/ws', 'p', 'u', () => undefined);
      const waits: number[] = [];
      for (let i = 0; i < 7; i++) {
        await vi.advanceTimersByTimeAsync(0);
        const before = Date.now();
        FakeSocket.instances.at(-1)!.onclose!();
        const count = FakeSocket.instances.length;
        while (FakeSocket.instances.length === count) await vi.advanceTimersByTimeAsync(500);
        waits.push(Math.round((Date.now() - before) / 500) * 500);
      }
      expect(waits).toEqual([1000, 2000, 4000, 8000, 16000, 30000, 30000]);
      await vi.advanceTimersByTimeAsync(0);
      FakeSocket.instances.at(-1)!.onopen!();
      const before = Date.now();
      FakeSocket.instances.at(-1)!.onclose!();
      await vi.advanceTimersByTimeAsync(1000);
      expect(opened.at(-1)! - before).toBe(1000);
      stop();
    } finally {
      vi.useRealTimers();
      vi.unstubAllGlobals();
    }
  });
});

describe('hybrid adapter', () => {
  it.each([
    ['supabase', { supabaseUrl: 'http://127.0.0.1:9', supabaseKey: 'sb_publishable_x' }, '[Feedback] Using Supabase (cloud).'],
    ['local-server', { supabaseUrl: 'http://127.0.0.1:9', supabaseKey: '' }, '[Feedback] Supabase not configured — using local server at http://127.0.0.1:7000'],
  ] as const)('runs in mode %s', (mode, options, line) => {
    const info = vi.spyOn(console, 'info').mockImplementation(() => undefined);
    const modes: string[] = [];
    const adapter = createHybridAdapter({ ...options, localServerUrl: 'http://127.0.0.1:7000/', onMode: (m) => modes.push(m) });
    expect(modes).toEqual([mode]);
    expect(info).toHaveBeenCalledWith(line);
    expect(adapter.mode!()).toBe(mode);
    expect(adapter.baseUrl).toBe('http://127.0.0.1:7000');
    expect(typeof adapter.subscribeToNotifications).toBe('function');
    expect(Boolean(adapter.getPlanStatus && adapter.getNotifications)).toBe(mode === 'supabase');
  });

  it('sends to the local server without a double "/"', async () => {
    vi.spyOn(console, 'info').mockImplementation(() => undefined);
    const adapter = createHybridAdapter({ localServerUrl: `${server.origin}/` });
    expect((await adapter.submit(event)).success).toBe(true);
    expect(server.requests.at(-1)!.path).toBe('/api/feedback');
  });
});
