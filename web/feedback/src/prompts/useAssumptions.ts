// Quick questions the service publishes for the project, shown at most once per session each.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { FeedbackConfig } from '../config';
import { pageOrigin } from '../config';
import { isRecord, readJson, timedFetch } from '../adapters/timedFetch';
import { assumptionShownKey, readFlag, setFlag } from './sessionFlags';

export interface AssumptionQuestion {
  id: string;
  text: string;
  type: 'yes_no' | 'scale' | 'multiple_choice' | 'free_text';
  options?: string[];
}

export interface Assumption {
  id: string;
  questions: AssumptionQuestion[];
  target_routes?: string[];
  target_segment?: { key: string; value: string };
  min_time_on_page_ms?: number;
}

export interface AssumptionAnswer {
  question_id: string;
  answer: string;
}

const REFETCH_MS = 60_000;

export function isEligible(assumption: Assumption, path: string, userProperties: Record<string, unknown> | undefined): boolean {
  if (readFlag(assumptionShownKey(assumption.id))) return false;
  const routes = assumption.target_routes ?? [];
  if (routes.length > 0 && !routes.some((route) => path === route || path.startsWith(route))) return false;
  const segment = assumption.target_segment;
  if (segment) {
    if (!userProperties) return false;
    if (String(userProperties[segment.key]) !== segment.value) return false;
  }
  return true;
}

function assumptionsBase(config: FeedbackConfig): string {
  return config.assumptions?.endpoint || config.apiUrl || config.adapter.baseUrl || pageOrigin();
}

export function useAssumptions(config: FeedbackConfig) {
  const active = config.assumptions?.enabled === true && Boolean(config.projectId);
  const [activeAssumption, setActiveAssumption] = useState<Assumption | null>(null);
  const activeRef = useRef<Assumption | null>(null);
  activeRef.current = activeAssumption;
  const configRef = useRef(config);
  configRef.current = config;

  const showAssumption = useCallback((assumption: Assumption) => {
    setFlag(assumptionShownKey(assumption.id));
    setActiveAssumption(assumption);
  }, []);
  const dismissAssumption = useCallback(() => setActiveAssumption(null), []);

  useEffect(() => {
    if (!active) return;
    let stopped = false;
    let pending: ReturnType<typeof setTimeout> | undefined;
    const fetchActive = async () => {
      if (activeRef.current) return;
      const current = configRef.current;
      try {
        let address = `${assumptionsBase(current)}/api/assumptions/${encodeURIComponent(current.projectId!)}/active`;
        if (current.userId) address += `?userId=${encodeURIComponent(current.userId)}`;
        const response = await timedFetch(address);
        if (!response.ok) return;
        const body = await readJson(response);
        const list = isRecord(body) && Array.isArray(body.data) ? (body.data as Assumption[]) : [];
        const first = list.find((a) => isRecord(a) && Array.isArray(a.questions) && isEligible(a, window.location.pathname, current.userProperties));
        if (!first || stopped) return;
        if (pending !== undefined) clearTimeout(pending);
        pending = setTimeout(() => {
          if (stopped || activeRef.current) return;
          setFlag(assumptionShownKey(first.id));
          setActiveAssumption(first);
        }, Math.max(0, first.min_time_on_page_ms ?? 0));
      } catch {
        // silent
      }
    };
    void fetchActive();
    const repeat = setInterval(() => void fetchActive(), REFETCH_MS);
    const onVisible = () => {
      if (document.visibilityState === 'visible') void fetchActive();
    };
    document.addEventListener('visibilitychange', onVisible);
    return () => {
      stopped = true;
      if (pending !== undefined) clearTimeout(pending);
      clearInterval(repeat);
      document.removeEventListener('visibilitychange', onVisible);
    };
  }, [active]);

  const respondToAssumption = useCallback(async (answers: AssumptionAnswer[]) => {
    const assumption = activeRef.current;
    if (!assumption) return;
    const current = configRef.current;
    let sessionId: string | undefined;
    try {
      sessionId = current.sessionProvider?.getSessionId() || undefined;
    } catch {
      sessionId = undefined;
    }
    try {
      await timedFetch(`${assumptionsBase(current)}/api/assumptions/${encodeURIComponent(assumption.id)}/respond`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ answers, user_id: current.userId, session_id: sessionId }),
      });
    } catch {
      // ignored
    }
  }, []);

  return { activeAssumption, showAssumption, dismissAssumption, respondToAssumption };
}
