// The project's monthly quota, asked from the first source that answers. Every failure is silent.
import type { FeedbackConfig } from '../config';
import type { FeedbackAdapter, PlanStatus } from '../records';
import { isRecord, readJson, timedFetch } from '../adapters/timedFetch';

export const PLAN_CHECK_INTERVAL_MS = 300_000;

function asPlanStatus(value: unknown): PlanStatus | null {
  if (!isRecord(value) || typeof value.can_submit !== 'boolean') return null;
  const status: PlanStatus = {
    can_submit: value.can_submit,
    tickets_used: typeof value.tickets_used === 'number' ? value.tickets_used : 0,
    tickets_limit: typeof value.tickets_limit === 'number' ? value.tickets_limit : 0,
    plan: typeof value.plan === 'string' && value.plan ? value.plan : 'free',
  };
  if (typeof value.message === 'string') status.message = value.message;
  return status;
}

async function statusFrom(address: string): Promise<PlanStatus | null> {
  try {
    const response = await timedFetch(address);
    if (!response.ok) return null;
    const answer = await readJson(response);
    return isRecord(answer) && answer.success === true ? asPlanStatus(answer.data) : null;
  } catch {
    return null;
  }
}

/** The base of the local server's own paths: `baseUrl`, else `endpoint` without "/api/feedback". */
export function adapterBase(adapter: FeedbackAdapter): string | undefined {
  return adapter.baseUrl || adapter.endpoint?.replace(/\/api\/feedback\/?$/, '') || undefined;
}

export async function checkPlanStatus(config: FeedbackConfig): Promise<PlanStatus | null> {
  const projectId = config.projectId;
  if (!projectId) return null;
  if (config.planCheckEndpoint) {
    const status = await statusFrom(config.planCheckEndpoint);
    if (status) return status;
  }
  if (config.adapter.getPlanStatus) {
    try {
      const status = asPlanStatus(await config.adapter.getPlanStatus(projectId));
      if (status) return status;
    } catch {
      // silent
    }
    return null;
  }
  const base = adapterBase(config.adapter);
  return base ? statusFrom(`${base}/api/projects/${encodeURIComponent(projectId)}/plan-status`) : null;
}
