// The workbench's adapter: the hosted service when its address and key are both set, else a
// local feedback server.
import type { FeedbackAdapter } from '../records';
import { createHttpAdapter } from './httpAdapter';
import { createSupabaseAdapter } from './supabaseAdapter';

export type AdapterMode = 'supabase' | 'local-server';

export interface HybridAdapterOptions {
  supabaseUrl?: string;
  supabaseKey?: string;
  table?: string;
  accessToken?: string;
  localServerUrl?: string;
  localHeaders?: Record<string, string>;
  onMode?: (mode: AdapterMode) => void;
}

/** Where a local feedback server listens when none is named. */
export const DEFAULT_LOCAL_SERVER_URL = 'http://127.0.0.1:3001';

export function createHybridAdapter(options: HybridAdapterOptions): FeedbackAdapter {
  const { supabaseUrl, supabaseKey, table, accessToken, localServerUrl = DEFAULT_LOCAL_SERVER_URL, localHeaders = {}, onMode } = options;
  const mode: AdapterMode = supabaseUrl && supabaseKey ? 'supabase' : 'local-server';
  const localBase = localServerUrl.replace(/\/$/, '');
  onMode?.(mode);
  if (mode === 'supabase') console.info('[Feedback] Using Supabase (cloud).');
  else console.info(`[Feedback] Supabase not configured — using local server at ${localBase}`);

  const hosted = mode === 'supabase' ? createSupabaseAdapter({ supabaseUrl, supabaseKey, table, accessToken }) : undefined;
  const local = createHttpAdapter({
    endpoint: `${localBase}/api/feedback`,
    headers: localHeaders,
    wsEndpoint: `${localBase.replace(/^http/, 'ws')}/api/notifications/ws`,
  });

  const adapter: FeedbackAdapter = {
    submit: (event) => (hosted ?? local).submit(event),
    subscribeToNotifications: hosted?.subscribeToNotifications ?? local.subscribeToNotifications,
    baseUrl: localBase,
    mode: () => mode,
  };
  if (hosted) {
    adapter.getPlanStatus = hosted.getPlanStatus;
    adapter.getNotifications = hosted.getNotifications;
    adapter.markNotificationRead = hosted.markNotificationRead;
    adapter.markAllNotificationsRead = hosted.markAllNotificationsRead;
  }
  return adapter;
}
