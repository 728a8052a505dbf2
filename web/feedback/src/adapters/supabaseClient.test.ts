import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { startHostedServiceStandIn, type HostedServiceStandIn } from '../testing/hostedServiceStandIn';
import { getSupabaseClient } from './supabaseClient';

// Real sockets and renders: generous limits, so a loaded machine slows these tests without failing them.
vi.setConfig({ testTimeout: 20_000 });


let service: HostedServiceStandIn;
beforeAll(async () => {
  service = await startHostedServiceStandIn();
});
afterAll(() => service.close());

describe('the service client', () => {
  it('is one per address and key, sends the latest token and re-authorises its realtime connection', async () => {
    const client = await getSupabaseClient(service.origin, service.key, 'token-1');
    expect(await getSupabaseClient(service.origin, service.key, 'token-1')).toBe(client);
    await client.from('plans').select('id');
    expect(service.requests.at(-1)!.headers).toMatchObject({ apikey: service.key, authorization: 'Bearer token-1' });

    let channel!: ReturnType<typeof client.channel>;
    await new Promise<void>((joined) => {
      channel = client.channel('probe').subscribe((status) => status === 'SUBSCRIBED' && joined());
    });
    expect(await getSupabaseClient(service.origin, service.key, 'token-2')).toBe(client);
    await vi.waitFor(() => expect(service.frames.filter((f) => f.event === 'access_token').map((f) => f.payload.access_token)).toContain('token-2'), { timeout: 5000 });
    await client.from('plans').select('id');
    expect(service.requests.at(-1)!.headers.authorization).toBe('Bearer token-2');
    await client.removeChannel(channel);
  });

  it('answers the preflight of a page on its own scheme', async () => {
    const answer = await fetch(`${service.origin}/rest/v1/feedback`, {
      method: 'OPTIONS',
      headers: { Origin: 'quillo://app', 'Access-Control-Request-Method': 'POST', 'Access-Control-Request-Headers': 'apikey,authorization,content-type,x-client-info' },
    });
    expect(answer.status).toBe(204);
    expect(answer.headers.get('access-control-allow-origin')).toBe('quillo://app');
    expect(answer.headers.get('access-control-allow-headers')).toBe('apikey,authorization,content-type,x-client-info');
  });
});
