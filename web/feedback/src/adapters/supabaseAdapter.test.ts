import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { startHostedServiceStandIn, type HostedServiceStandIn } from '../testing/hostedServiceStandIn';
import type { FeedbackEvent } from '../records';
import { createSupabaseAdapter, usageMonth } from './supabaseAdapter';
import { requestTimeLimit } from './timedFetch';

// Real sockets and renders: generous limits, so a loaded machine slows these tests without failing them.
vi.setConfig({ testTimeout: 20_000 });


const PNG = `data:image/png;base64,${Buffer.from('\x89PNG fake', 'latin1').toString('base64')}`;

function event(overrides: Partial<FeedbackEvent> = {}): FeedbackEvent {
  return {
    type: 'bug_report',
    project_id: 'quillo-desk',
    timestamp: '2026-12-15T10:00:00.000Z',
    event_id: '11111111-1111-4111-8111-111111111111',
    title: 'Button broken',
    description: 'It does nothing',
    severity: 'high',
    context: {
      url: 'quillo://app/index.html',
      route: '/index.html',
      appVersion: '1.2.16',
      env: 'production',
      viewport: { width: 800, height: 600, devicePixelRatio: 1 },
      userAgent: 'ua',
      language: 'en',
      timestamp: '2026-12-15T10:00:00.000Z',
      consoleErrors: [{ message: 'boom', timestamp: 't' }],
      networkErrors: [],
      breadcrumbs: [],
    },
    ...overrides,
  };
}

let service: HostedServiceStandIn;
let adapter: ReturnType<typeof createSupabaseAdapter>;

beforeAll(async () => {
  service = await startHostedServiceStandIn();
  adapter = createSupabaseAdapter({ supabaseUrl: service.origin, supabaseKey: service.key });
});
afterAll(() => service.close());
beforeEach(() => {
  for (const rows of Object.values(service.tables)) rows.length = 0;
  service.projects.clear();
  service.usage.clear();
  service.objects.clear();
  service.faults.length = 0;
  service.requests.length = 0;
  service.projects.set('quillo-desk', { plan_id: 'pro', plan: 'pro' });
  service.tables.plans.push({ id: 'pro', max_tickets_per_month: 100 });
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => vi.restoreAllMocks());

describe('hosted adapter: sending a report', () => {
  it('writes the report row, its context row and the uploaded screenshot', async () => {
    const result = await adapter.submit(event({ screenshots: [PNG, 'https://example.test/kept.png'], email: 'a@b.test' }));
    expect(result.success).toBe(true);
    const [row] = service.tables.feedback;
    expect(row.id).toBe(result.id);
    expect(Object.keys(row)).toEqual(['id', 'project_id', 'type', 'timestamp', 'title', 'description', 'severity', 'email', 'url', 'route', 'screenshots']);
    expect(row).toMatchObject({ project_id: 'quillo-desk', type: 'bug_report', title: 'Button broken', severity: 'high', email: 'a@b.test', url: 'quillo://app/index.html' });
    const name = `${result.id}/0.png`;
    expect(row.screenshots).toEqual([`${service.origin}/storage/v1/object/public/feedback-attachments/${name}`, 'https://example.test/kept.png']);
    const stored = service.objects.get(`feedback-attachments/${name}`)!;
    expect(stored.contentType).toBe('image/png');
    expect(stored.bytes.toString('latin1')).toBe('\x89PNG fake');
    const upload = service.requests.find((r) => r.path.startsWith('/storage/'))!;
    expect(upload.headers['x-upsert']).toBe('false');
    expect(service.tables.feedback_context[0]).toMatchObject({ feedback_id: result.id, app_version: '1.2.16', console_errors: [{ message: 'boom', timestamp: 't' }] });
    expect(service.usage.get(`quillo-desk:${usageMonth()}`)).toBe(1);
    // The public URL answers with the stored image.
    const served = await fetch((row.screenshots as string[])[0]);
    expect(served.headers.get('content-type')).toBe('image/png');
  });

  it('refuses a project without a plan row', async () => {
    service.projects.clear();
    expect(await adapter.submit(event())).toEqual({ success: false, error: 'Project not found. Please create the project in the admin dashboard first.' });
    expect(await adapter.getPlanStatus!('quillo-desk')).toEqual({ can_submit: true, tickets_used: 0, tickets_limit: 50, plan: 'free' });
  });

  it('answers limit_reached and writes nothing when the usage procedure answers -1', async () => {
    service.usage.set(`quillo-desk:${usageMonth()}`, 100);
    expect(await adapter.submit(event({ screenshots: [PNG] }))).toEqual({ success: false, error: 'limit_reached' });
    expect(service.tables.feedback).toEqual([]);
    expect(service.tables.feedback_context).toEqual([]);
    expect(service.objects.size).toBe(0);
  });

  it.each([
    ['an SVG', [`data:image/svg+xml;base64,${btoa('<svg onload="alert(1)"/>')}`], 'Screenshot 1 is not a PNG, JPEG, GIF or WebP image.'],
    ['a 30 MB image', [`data:image/png;base64,${'A'.repeat(40 * 1024 * 1024)}`], 'Screenshot 1 is larger than 10 MB.'],
  ])('refuses %s before anything is counted or written', async (_name, screenshots, error) => {
    expect(await adapter.submit(event({ screenshots }))).toEqual({ success: false, error });
    expect(service.usage.size).toBe(0);
    expect(service.requests.filter((r) => r.path.startsWith('/storage/'))).toEqual([]);
  });

  it('keeps a screenshot inline when its upload is refused', async () => {
    service.faults.push({ path: /^\/storage\//, answer: { status: 500, body: 'oops' } });
    const result = await adapter.submit(event({ screenshots: [PNG] }));
    expect(result).toEqual({ success: true, id: expect.any(String) });
    expect(service.tables.feedback[0].screenshots).toEqual([PNG]);
  });

  it.each([
    ['a 500 that is not JSON', { status: 500, body: '<html>down</html>', headers: { 'content-type': 'text/html' } }],
    ['a refused insert', { status: 400, body: JSON.stringify({ code: '23502', message: 'null value in column', details: null, hint: null }), headers: { 'content-type': 'application/json' } }],
  ])('fails with a clear text on %s', async (_name, answer) => {
    service.faults.push({ path: /^\/rest\/v1\/feedback$/, answer });
    const result = await adapter.submit(event());
    expect(result.success).toBe(false);
    expect(result.error).toBeTruthy();
    expect(service.tables.feedback).toEqual([]);
  });

  it('ends a request the service never answers', async () => {
    const limit = requestTimeLimit.ms;
    requestTimeLimit.ms = 300;
    try {
      service.faults.push({ path: /get_project_plan/, answer: 'hang' });
      expect(await adapter.submit(event())).toEqual({ success: false, error: 'Request timed out' });
    } finally {
      requestTimeLimit.ms = limit;
    }
  });

  it('lets a report through when the usage check fails', async () => {
    service.faults.push({ path: /increment_project_usage/, answer: { status: 500, body: '{}', headers: { 'content-type': 'application/json' } } });
    expect((await adapter.submit(event())).success).toBe(true);
    expect(console.warn).toHaveBeenCalledWith('[Corvel] Usage increment failed:', expect.anything());
  });
});

describe('hosted adapter: the monthly quota', () => {
  it.each([
    ['the plans row', { plan_id: 'pro' }, [{ id: 'pro', max_tickets_per_month: 100 }], 100],
    ['the project row when the plans row says 50', { plan_id: 'basic', plan_limits: { max_tickets_per_month: 200 } }, [{ id: 'basic', max_tickets_per_month: 50 }], 200],
    ['50 when nothing says', { plan: 'mystery' }, [], 50],
  ])('takes the limit from %s', async (_name, plan, plans, limit) => {
    service.projects.set('quillo-desk', plan);
    service.tables.plans.splice(0, service.tables.plans.length, ...plans);
    service.usage.set(`quillo-desk:${usageMonth()}`, 7);
    const status = await adapter.getPlanStatus!('quillo-desk');
    expect(status).toMatchObject({ can_submit: true, tickets_used: 7, tickets_limit: limit });
  });

  it('says the project cannot send once the count reaches the limit', async () => {
    service.usage.set(`quillo-desk:${usageMonth()}`, 100);
    expect(await adapter.getPlanStatus!('quillo-desk')).toEqual({
      can_submit: false,
      tickets_used: 100,
      tickets_limit: 100,
      plan: 'pro',
      message: 'Monthly feedback limit reached. Upgrade your plan to continue collecting feedback.',
    });
  });

  it('answers the free plan on a wrong answer', async () => {
    service.faults.push({ path: /get_project_plan/, answer: { status: 200, body: '"not a row"', headers: { 'content-type': 'application/json' } } });
    expect(await adapter.getPlanStatus!('quillo-desk')).toMatchObject({ can_submit: true, tickets_limit: 50, plan: 'free' });
  });
});

describe('hosted adapter: notifications', () => {
  beforeEach(() => {
    service.tables.notifications.push(
      { id: 'n1', user_id: 'u1', project_id: 'quillo-desk', feedback_id: 'f', type: 'resolved', title: 'Fixed', message: null, read: false, created_at: '2026-12-02' },
      { id: 'n2', user_id: 'u1', project_id: 'other', feedback_id: 'f', type: 'changelog', title: 'New', message: 'x', read: false, created_at: '2026-12-03' },
      { id: 'n3', user_id: 'u2', project_id: 'quillo-desk', feedback_id: 'f', type: 'resolved', title: 'Not mine', read: false, created_at: '2026-12-04' },
    );
  });

  it('lists, marks one and marks all for the user', async () => {
    expect(await adapter.getNotifications!('quillo-desk', 'u1')).toMatchObject({ data: [{ id: 'n1' }], unread_count: 1 });
    expect((await adapter.getNotifications!(undefined, 'u1')).data.map((n) => n.id)).toEqual(['n2', 'n1']);
    await adapter.markNotificationRead!('n1');
    expect(service.tables.notifications[0].read).toBe(true);
    await adapter.markAllNotificationsRead!(undefined, 'u1');
    expect(service.tables.notifications.map((n) => n.read)).toEqual([true, true, false]);
  });

  it('hears changes of the project through the realtime channel', async () => {
    const changes: string[] = [];
    const stop = adapter.subscribeToNotifications!('quillo-desk', 'u1', () => changes.push('change'));
    await vi.waitFor(() => expect(service.subscriptions()).toEqual([{ topic: 'realtime:corvel-notifications:quillo-desk:u1', filter: 'user_id=eq.u1' }]), { timeout: 5000 });
    service.emitChange('INSERT', { id: 'n9', user_id: 'u1', project_id: 'other', read: false });
    service.emitChange('INSERT', { id: 'n10', user_id: 'u1', project_id: 'quillo-desk', read: false });
    await vi.waitFor(() => expect(changes).toEqual(['change']), { timeout: 5000 });
    stop();
    await vi.waitFor(() => expect(service.subscriptions()).toEqual([]), { timeout: 5000 });
  });
});

describe('hosted adapter without address or key', () => {
  it('answers without sending anything', async () => {
    const broken = createSupabaseAdapter({ supabaseUrl: '', supabaseKey: '' });
    expect(console.error).toHaveBeenCalledWith('SupabaseAdapter: Missing credentials.');
    expect(await broken.submit(event())).toEqual({ success: false, error: 'Misconfigured adapter.' });
    expect(await broken.getNotifications!(undefined, 'u')).toEqual({ data: [], unread_count: 0 });
  });
});
