import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Breadcrumb, ConsoleErrorEntry, NetworkErrorEntry } from '../records';
import { Ring } from './ring';
import { consoleErrorEntry, recordConsoleErrors, recordFailedRequests, recordSteps } from './recorders';

// Real sockets and renders: generous limits, so a loaded machine slows these tests without failing them.
vi.setConfig({ testTimeout: 20_000 });


afterEach(() => vi.restoreAllMocks());

describe('console errors', () => {
  it('keeps the newest ten and still calls the console', () => {
    const shown = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const ring = new Ring<ConsoleErrorEntry>(10);
    const stop = recordConsoleErrors((entry) => ring.push(entry));
    for (let i = 1; i <= 11; i++) console.error(`error ${i}`);
    stop();
    expect(ring.values().map((e) => e.message)).toEqual(Array.from({ length: 10 }, (_, i) => `error ${i + 2}`));
    expect(shown).toHaveBeenCalledTimes(11);
  });

  it.each([
    ['a text and an error', ['Save failed', new Error('disk full')], 'Save failed disk full', false],
    ['a leading error', [new Error('boom'), { code: 7 }], 'boom {"code":7}', true],
    ['personal data', ['user jane@example.test failed'], 'user [EMAIL] failed', false],
  ])('records %s', (_name, args, message, hasStack) => {
    const entry = consoleErrorEntry(args);
    expect(entry.message).toBe(message);
    expect(entry.stack !== undefined).toBe(hasStack);
  });

  it('never fails on values JSON cannot hold', () => {
    const loop: Record<string, unknown> = {};
    loop.self = loop;
    expect(consoleErrorEntry([loop, 10n]).message).toBe('[object Object] 10');
  });

  it('leaves a wrapper installed after it in place', () => {
    const original = console.error;
    const stop = recordConsoleErrors(() => undefined);
    const later = () => undefined;
    console.error = later;
    stop();
    expect(console.error).toBe(later);
    console.error = original;
  });
});

describe('failed requests', () => {
  it('records failures with their path and passes answers and errors on', async () => {
    const page = vi.fn(async (input: RequestInfo | URL) => {
      if (String(input).includes('offline')) throw new TypeError('Failed to fetch');
      return new Response('', { status: String(input).includes('missing') ? 404 : 200, headers: { 'x-request-id': 'req-9' } });
    });
    window.fetch = page as typeof fetch;
    const ring = new Ring<NetworkErrorEntry>(5);
    const stop = recordFailedRequests((entry) => ring.push(entry));
    expect((await fetch('/api/missing?token=secret', { method: 'POST' })).status).toBe(404);
    expect((await fetch(new URL('http://localhost/fine'))).status).toBe(200);
    await expect(fetch('http://offline.test/x')).rejects.toThrow('Failed to fetch');
    stop();
    expect(window.fetch).toBe(page);
    expect(ring.values()).toEqual([
      { endpoint: '/api/missing', status: 404, method: 'POST', duration: expect.any(Number), requestId: 'req-9', timestamp: expect.any(String) },
      { endpoint: '/x', status: 0, method: 'GET', duration: expect.any(Number), timestamp: expect.any(String) },
    ]);
  });
});

describe('steps', () => {
  it('records clicks before the page handles them, and back/forward navigation', () => {
    document.body.innerHTML = '<button id="save" class="btn primary">Save changes</button>';
    const steps: Breadcrumb[] = [];
    const stop = recordSteps((step) => steps.push(step));
    const button = document.getElementById('save')!;
    button.addEventListener('click', (event) => event.stopPropagation());
    button.click();
    window.dispatchEvent(new PopStateEvent('popstate'));
    stop();
    button.click();
    expect(steps.map((s) => [s.type, s.target])).toEqual([
      ['click', 'button#save.btn.primary "Save changes"'],
      ['navigation', window.location.pathname],
    ]);
  });
});
