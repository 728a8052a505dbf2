// Build-time settings of the widget, read from the build's environment (VITE_* variables).
// Both service settings empty (the shipped default) means the widget talks to a local server.

const env: Record<string, string | undefined> = (import.meta as { env?: Record<string, string | undefined> }).env ?? {};

const trimmed = (name: string) => (env[name] ?? '').trim();

/** Address of the hosted feedback service (no trailing slash); empty: not configured. */
export const FEEDBACK_SERVICE_URL = trimmed('VITE_FEEDBACK_SERVICE_URL').replace(/\/+$/, '');
/** The hosted service's publishable key; the build refuses any other kind of key. */
export const FEEDBACK_SERVICE_KEY = trimmed('VITE_FEEDBACK_SERVICE_KEY');
/** Where a local feedback server listens when none is named. */
export const FEEDBACK_LOCAL_SERVER_URL = trimmed('VITE_FEEDBACK_LOCAL_SERVER_URL') || 'http://127.0.0.1:3001';
