// One hosted-service client per address and key for the page's life. The client keeps no session
// of its own: it sends the latest access token given for it, else the publishable key. Its
// library is loaded on first use: the page's start does not wait for it.
import type { SupabaseClient } from '@supabase/supabase-js';
import { timedFetch } from './timedFetch';

interface CachedClient {
  client: Promise<SupabaseClient>;
  token: { current: string | undefined };
}

const clients = new Map<string, CachedClient>();

export function getSupabaseClient(address: string, key: string, accessToken?: string): Promise<SupabaseClient> {
  const cacheKey = `${address}::${key}`;
  const cached = clients.get(cacheKey);
  if (cached) {
    if (cached.token.current !== accessToken) {
      cached.token.current = accessToken;
      // The realtime connection is authorised again with the new token (or with none).
      void cached.client.then((client) => client.realtime.setAuth(accessToken ?? null)).catch(() => undefined);
    }
    return cached.client;
  }
  const token = { current: accessToken };
  const client = import('@supabase/supabase-js').then(({ createClient }) =>
    createClient(address, key, {
      auth: {
        persistSession: false,
        autoRefreshToken: false,
        detectSessionInUrl: false,
        storageKey: 'corvel-feedback-adapter-auth',
      },
      accessToken: async () => token.current ?? null,
      global: { fetch: (input, init) => timedFetch(input, init) },
    }),
  );
  clients.set(cacheKey, { client, token });
  return client;
}
