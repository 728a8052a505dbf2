// The adapter over a local feedback server (HTTP and a notification WebSocket).
import type { FeedbackAdapter, FeedbackEvent, NotificationList, SubmitResult } from '../records';
import { subscribeNotificationSocket, type TokenSource } from './notificationSocket';
import { RequestTimeoutError, isRecord, readJson, timedFetch } from './timedFetch';

export interface HttpAdapterOptions {
  endpoint: string;
  headers?: Record<string, string>;
  timeout?: number;
  transform?: (event: FeedbackEvent) => unknown;
  wsEndpoint?: string;
  getToken?: TokenSource;
}

const FEEDBACK_SUFFIX = /\/api\/feedback\/?$/;

async function authorization(getToken?: TokenSource): Promise<Record<string, string>> {
  const token = await getToken?.();
  return token ? { Authorization: `Bearer ${token}` } : {};
}

async function serverError(response: Response): Promise<string> {
  const fallback = `Server error: ${response.status}`;
  let text: string;
  try {
    text = await response.text();
  } catch {
    return `${fallback} - Unknown error`;
  }
  let body: unknown;
  try {
    body = JSON.parse(text);
  } catch {
    return `${fallback} - ${text.slice(0, 500)}`;
  }
  if (!isRecord(body)) return fallback;
  if (Array.isArray(body.details) && body.details.length > 0) {
    const messages = body.details.map((detail) => (isRecord(detail) && typeof detail.message === 'string' ? detail.message : '')).filter(Boolean);
    if (messages.length > 0) return messages.join(', ');
  }
  return typeof body.error === 'string' && body.error ? body.error : fallback;
}

export function createHttpAdapter(options: HttpAdapterOptions): FeedbackAdapter {
  const { endpoint, headers = {}, timeout = 10_000, transform, wsEndpoint, getToken } = options;
  const baseUrl = endpoint.replace(FEEDBACK_SUFFIX, '');
  const notificationsUrl = FEEDBACK_SUFFIX.test(endpoint) ? endpoint.replace(FEEDBACK_SUFFIX, '/api/notifications') : `${endpoint}/api/notifications`;

  async function submit(event: FeedbackEvent): Promise<SubmitResult> {
    try {
      const body = JSON.stringify(transform ? transform(event) : event);
      const response = await timedFetch(
        endpoint,
        { method: 'POST', headers: { 'Content-Type': 'application/json', ...(await authorization(getToken)), ...headers }, body },
        timeout,
      );
      if (!response.ok) return { success: false, error: await serverError(response) };
      const answer = await readJson(response);
      const fields = isRecord(answer) ? answer : {};
      const id = typeof fields.id === 'string' || typeof fields.id === 'number' ? String(fields.id) : typeof fields.event_id === 'string' ? fields.event_id : undefined;
      return id === undefined ? { success: true } : { success: true, id };
    } catch (error) {
      if (error instanceof RequestTimeoutError) return { success: false, error: 'Request timed out' };
      return { success: false, error: error instanceof Error && error.message ? error.message : 'An unexpected error occurred' };
    }
  }

  async function getNotifications(projectId?: string): Promise<NotificationList> {
    const url = projectId ? `${notificationsUrl}?project_id=${encodeURIComponent(projectId)}` : notificationsUrl;
    const response = await timedFetch(url, { headers: await authorization(getToken) });
    const answer = response.ok ? await readJson(response) : undefined;
    if (!isRecord(answer) || answer.success !== true) return { data: [], unread_count: 0 };
    return {
      data: Array.isArray(answer.data) ? (answer.data.filter(isRecord) as unknown as NotificationList['data']) : [],
      unread_count: typeof answer.unread_count === 'number' ? answer.unread_count : 0,
    };
  }

  async function markNotificationRead(id: string): Promise<void> {
    await timedFetch(`${notificationsUrl}/${encodeURIComponent(id)}/read`, { method: 'PATCH', headers: await authorization(getToken) });
  }

  async function markAllNotificationsRead(projectId?: string): Promise<void> {
    await timedFetch(`${notificationsUrl}/mark-all-read`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', ...(await authorization(getToken)) },
      body: JSON.stringify({ project_id: projectId }),
    });
  }

  const adapter: FeedbackAdapter = { submit, getNotifications, markNotificationRead, markAllNotificationsRead, baseUrl, endpoint };
  if (wsEndpoint) {
    adapter.subscribeToNotifications = (projectId, userId, onChange) => subscribeNotificationSocket(wsEndpoint, projectId, userId, onChange, getToken);
  }
  return adapter;
}
