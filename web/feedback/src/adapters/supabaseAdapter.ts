// The adapter over the hosted feedback service: report rows, the monthly quota through remote
// procedures, screenshots in file storage and notifications over the realtime channel.
// Its members never throw: every failure becomes an answer.
import type { SupabaseClient } from '@supabase/supabase-js';
import { FREE_PLAN_STATUS, type FeedbackAdapter, type FeedbackEvent, type NotificationList, type PlanStatus, type SubmitResult } from '../records';
import { getSupabaseClient } from './supabaseClient';
import { decodeDataUrl, screenshotProblem } from './screenshots';
import { isRecord } from './timedFetch';

export interface SupabaseAdapterOptions {
  supabaseUrl?: string;
  supabaseKey?: string;
  table?: string;
  accessToken?: string;
}

const DEFAULT_LIMIT = 50;
const ATTACHMENTS_BUCKET = 'feedback-attachments';
const NOTIFICATION_COLUMNS = 'id, project_id, feedback_id, type, title, message, read, created_at';

interface ServiceError {
  message?: string;
  code?: string;
  details?: string;
  hint?: string;
}

// The client reports a failed request as "<ErrorName>: <message>"; the name says nothing to users.
function serviceMessage(error: ServiceError): string | undefined {
  return typeof error.message === 'string' && error.message !== '' ? error.message.replace(/^RequestTimeoutError: /, '') : undefined;
}

class ServiceFailure extends Error {
  constructor(override readonly cause: ServiceError) {
    super(serviceMessage(cause) ?? 'Unknown error during Supabase submission');
  }
}

function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (isRecord(error) && typeof error.message === 'string') return error.message;
  return String(error);
}

/** The current month as the service counts it: "YYYY-MM" of the UTC time. */
export function usageMonth(now = new Date()): string {
  return now.toISOString().slice(0, 7);
}

type PlanRow = Record<string, unknown>;

async function getProjectPlan(client: SupabaseClient, projectId: string): Promise<PlanRow | null> {
  const { data, error } = await client.rpc('get_project_plan', { p_project_id: projectId }).maybeSingle();
  if (error) throw new ServiceFailure(error);
  return isRecord(data) ? data : null;
}

function isCount(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value) && value >= 0;
}

async function monthlyLimit(client: SupabaseClient, row: PlanRow): Promise<number> {
  let limit = DEFAULT_LIMIT;
  const planId = row.plan_id ?? row.plan;
  if (typeof planId === 'string' || typeof planId === 'number') {
    const { data, error } = await client.from('plans').select('max_tickets_per_month').eq('id', planId).maybeSingle();
    if (error) throw new ServiceFailure(error);
    if (isRecord(data) && isCount(data.max_tickets_per_month)) limit = data.max_tickets_per_month;
  }
  if (limit === DEFAULT_LIMIT && isRecord(row.plan_limits)) {
    const fromRow = row.plan_limits.max_tickets_per_month;
    limit = isCount(fromRow) ? fromRow : DEFAULT_LIMIT;
  }
  return limit;
}

function misconfiguredAdapter(): FeedbackAdapter {
  return {
    submit: async () => ({ success: false, error: 'Misconfigured adapter.' }),
    getPlanStatus: async () => ({ ...FREE_PLAN_STATUS }),
    getNotifications: async () => ({ data: [], unread_count: 0 }),
    markNotificationRead: async () => undefined,
    markAllNotificationsRead: async () => undefined,
    subscribeToNotifications: () => () => undefined,
  };
}

function reportRow(id: string, event: FeedbackEvent, screenshots: string[]): Record<string, unknown> {
  const { context } = event;
  const row: Record<string, unknown> = {
    id,
    project_id: event.project_id,
    type: event.type,
    timestamp: event.timestamp,
    title: event.title,
    description: event.description,
    category: event.category,
    impact: event.impact,
    severity: event.severity,
    email: event.email,
    url: context.url,
    route: context.route,
    screen_id: context.screenId,
    page_name: context.pageName,
    highlighted_element: event.highlighted_element,
    user_id: event.user_id,
    tenant_id: event.tenant_id,
    role: event.role,
    metadata: event.metadata,
  };
  if (event.session_id !== undefined) row.session_id = event.session_id;
  if (event.session_provider !== undefined) row.session_provider = event.session_provider;
  if (event.session_replay_url !== undefined) row.session_replay_url = event.session_replay_url;
  if (event.user_properties !== undefined) row.user_properties = event.user_properties;
  row.screenshots = screenshots;
  return row;
}

function contextRow(id: string, event: FeedbackEvent): Record<string, unknown> {
  const { context } = event;
  return {
    feedback_id: id,
    viewport: context.viewport,
    user_agent: context.userAgent,
    language: context.language,
    env: context.env,
    app_version: context.appVersion,
    build_sha: context.buildSha,
    console_errors: context.consoleErrors,
    network_errors: context.networkErrors,
    breadcrumbs: context.breadcrumbs,
    timestamp: context.timestamp,
  };
}

async function uploadScreenshots(client: SupabaseClient, reportId: string, screenshots: readonly string[]): Promise<string[]> {
  const stored: string[] = [];
  for (const [index, shot] of screenshots.entries()) {
    const decoded = shot.startsWith('data:') ? decodeDataUrl(shot) : null;
    if (!decoded) {
      stored.push(shot);
      continue;
    }
    const path = `${encodeURIComponent(reportId)}/${index}.png`;
    try {
      const bucket = client.storage.from(ATTACHMENTS_BUCKET);
      // Never replaces an object: report ids are fresh, so a name already taken is not ours.
      const { error } = await bucket.upload(path, decoded.bytes, { contentType: decoded.mediaType || 'image/jpeg', upsert: false });
      if (error) {
        console.warn('[Corvel] Screenshot upload failed, storing inline:', error.message);
        stored.push(shot);
        continue;
      }
      stored.push(bucket.getPublicUrl(path).data.publicUrl);
    } catch (error) {
      console.warn('[Corvel] Screenshot upload error, storing inline:', messageOf(error));
      stored.push(shot);
    }
  }
  return stored;
}

/** Counts one report; false when the month's quota is used up. Check failures let it through. */
async function countReport(client: SupabaseClient, projectId: string): Promise<boolean> {
  try {
    const row = await getProjectPlan(client, projectId);
    const limit = row ? await monthlyLimit(client, row) : DEFAULT_LIMIT;
    const { data, error } = await client.rpc('increment_project_usage', {
      p_project_id: projectId,
      p_month: usageMonth(),
      p_max_tickets: limit,
    });
    if (error || data === null || data === undefined) {
      console.warn('[Corvel] Usage increment failed:', error ? (serviceMessage(error) ?? `status ${error.code ?? 'unknown'}`) : 'empty answer');
      return true;
    }
    return data !== -1;
  } catch (error) {
    console.warn('[Corvel] Usage check error:', messageOf(error));
    return true;
  }
}

export function createSupabaseAdapter(options: SupabaseAdapterOptions): FeedbackAdapter {
  const { supabaseUrl, supabaseKey, table = 'feedback', accessToken } = options;
  if (!supabaseUrl || !supabaseKey) {
    console.error('SupabaseAdapter: Missing credentials.');
    return misconfiguredAdapter();
  }
  const client = () => getSupabaseClient(supabaseUrl, supabaseKey, accessToken);

  async function submit(event: FeedbackEvent): Promise<SubmitResult> {
    try {
      const problem = screenshotProblem(event.screenshots);
      if (problem) return { success: false, error: problem };
      const sb = await client();
      if (!(await getProjectPlan(sb, event.project_id))) {
        return { success: false, error: 'Project not found. Please create the project in the admin dashboard first.' };
      }
      if (!(await countReport(sb, event.project_id))) return { success: false, error: 'limit_reached' };
      const id = crypto.randomUUID();
      const screenshots = event.screenshots?.length ? await uploadScreenshots(sb, id, event.screenshots) : [];
      const inserted = await sb.from(table).insert(reportRow(id, event, screenshots));
      if (inserted.error) throw new ServiceFailure(inserted.error);
      const context = await sb.from('feedback_context').insert(contextRow(id, event));
      if (context.error) console.warn('Feedback inserted but context failed:', context.error.message);
      return { success: true, id };
    } catch (thrown) {
      const cause: ServiceError = thrown instanceof ServiceFailure ? thrown.cause : {};
      let text = thrown instanceof Error && thrown.message ? thrown.message : typeof thrown === 'string' && thrown ? thrown : 'Unknown error during Supabase submission';
      if (cause.code) text += ` (code=${cause.code})`;
      console.error('SupabaseAdapter: Critical error', { message: text, code: cause.code, details: cause.details, hint: cause.hint, raw: thrown });
      return { success: false, error: text };
    }
  }

  async function getPlanStatus(projectId: string): Promise<PlanStatus> {
    try {
      const sb = await client();
      const row = await getProjectPlan(sb, projectId);
      if (!row) return { ...FREE_PLAN_STATUS };
      const limit = await monthlyLimit(sb, row);
      const usage = await sb.rpc('get_project_usage', { p_project_id: projectId, p_month: usageMonth() });
      if (usage.error) throw new ServiceFailure(usage.error);
      const used = isCount(usage.data) ? usage.data : 0;
      const canSubmit = used < limit;
      const status: PlanStatus = { can_submit: canSubmit, tickets_used: used, tickets_limit: limit, plan: typeof row.plan === 'string' && row.plan ? row.plan : 'free' };
      if (!canSubmit) status.message = 'Monthly feedback limit reached. Upgrade your plan to continue collecting feedback.';
      return status;
    } catch {
      return { ...FREE_PLAN_STATUS };
    }
  }

  async function getNotifications(projectId: string | undefined, userId: string): Promise<NotificationList> {
    try {
      let query = (await client()).from('notifications').select(NOTIFICATION_COLUMNS).eq('user_id', userId);
      if (projectId) query = query.eq('project_id', projectId);
      const { data, error } = await query.order('created_at', { ascending: false }).limit(50);
      if (error || !Array.isArray(data)) return { data: [], unread_count: 0 };
      const rows = data.filter(isRecord) as unknown as NotificationList['data'];
      return { data: rows, unread_count: rows.filter((row) => row.read === false).length };
    } catch {
      return { data: [], unread_count: 0 };
    }
  }

  async function markNotificationRead(id: string): Promise<void> {
    try {
      await (await client()).from('notifications').update({ read: true }).eq('id', id);
    } catch {
      // ignored: the list is fetched again by its owner
    }
  }

  async function markAllNotificationsRead(projectId: string | undefined, userId: string): Promise<void> {
    try {
      let query = (await client()).from('notifications').update({ read: true }).eq('user_id', userId).eq('read', false);
      if (projectId) query = query.eq('project_id', projectId);
      await query;
    } catch {
      // ignored
    }
  }

  function subscribeToNotifications(projectId: string | undefined, userId: string, onChange: () => void): () => void {
    let ended = false;
    let unsubscribe = () => undefined as void;
    void client()
      .then((sb) => {
        if (ended) return;
        const channel = sb
          .channel(`corvel-notifications:${projectId || 'all'}:${userId}`)
          .on('postgres_changes', { event: '*', schema: 'public', table: 'notifications', filter: `user_id=eq.${userId}` }, (payload) => {
            if (!projectId) return onChange();
            const fresh = isRecord(payload.new) && Object.keys(payload.new).length > 0 ? payload.new : undefined;
            const row = fresh ?? (isRecord(payload.old) && Object.keys(payload.old).length > 0 ? payload.old : undefined);
            if (!row || row.project_id === projectId) onChange();
          })
          .subscribe();
        unsubscribe = () => void sb.removeChannel(channel).catch(() => undefined);
      })
      .catch(() => undefined);
    return () => {
      ended = true;
      unsubscribe();
    };
  }

  return { submit, getPlanStatus, getNotifications, markNotificationRead, markAllNotificationsRead, subscribeToNotifications };
}
