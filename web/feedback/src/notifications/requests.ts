// The service's read-only lists the dialog shows: similar requests, votes, the changelog.
import type { FeedbackConfig } from '../config';
import { isRecord, readJson, timedFetch } from '../adapters/timedFetch';
import { pageOrigin } from '../config';
import { getVoterId } from './voter';

export interface SimilarRequest {
  id: string;
  title: string;
  description?: string;
  vote_count: number;
}

export interface ChangelogEntry {
  id: string;
  type: string;
  published_at?: string;
  title: string;
  body?: string;
}

async function getData(address: string): Promise<unknown[] | null> {
  const response = await timedFetch(address);
  if (!response.ok) return null;
  const body = await readJson(response);
  return isRecord(body) && Array.isArray(body.data) ? body.data : null;
}

export async function findSimilar(config: FeedbackConfig, title: string): Promise<SimilarRequest[]> {
  try {
    const base = config.apiUrl || pageOrigin();
    const data = await getData(`${base}/api/feedback/similar?project_id=${encodeURIComponent(config.projectId ?? '')}&q=${encodeURIComponent(title.trim())}`);
    return (data ?? []).filter((item): item is SimilarRequest => isRecord(item) && typeof item.title === 'string' && item.id !== undefined);
  } catch {
    return [];
  }
}

export async function vote(config: FeedbackConfig, requestId: string): Promise<{ voted: boolean; vote_count: number } | null> {
  try {
    const base = config.apiUrl || pageOrigin();
    const response = await timedFetch(`${base}/api/feedback/clusters/${encodeURIComponent(requestId)}/vote`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ voter_id: getVoterId(), project_id: config.projectId, voter_email: config.userEmail }),
    });
    if (!response.ok) return null;
    const body = await readJson(response);
    if (!isRecord(body)) return null;
    return { voted: body.voted === true, vote_count: typeof body.vote_count === 'number' ? body.vote_count : 0 };
  } catch {
    return null;
  }
}

export async function fetchChangelog(config: FeedbackConfig): Promise<ChangelogEntry[]> {
  if (!config.projectId) return [];
  try {
    const base = config.apiUrl || config.adapter.baseUrl || pageOrigin();
    const data = await getData(`${base}/api/changelog/${encodeURIComponent(config.projectId)}`);
    return (data ?? []).filter((item): item is ChangelogEntry => isRecord(item) && typeof item.title === 'string').slice(0, 5);
  } catch {
    return [];
  }
}
