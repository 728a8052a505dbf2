import type { FeedbackAdapter } from './records';
import type { RedactPattern } from './context/redact';

export interface SessionProvider {
  name: string;
  getSessionId(): string | null | undefined;
  getUserProperties(): Record<string, unknown> | null | undefined;
  getReplayUrl(sessionId: string): string | null | undefined;
}

export interface ProactiveTriggers {
  rageClick?: boolean;
  rageClickThreshold?: number;
  rageClickWindowMs?: number;
  errorBurst?: boolean;
  errorBurstThreshold?: number;
  errorBurstWindowMs?: number;
  abandonedFlow?: boolean;
  abandonedMinChars?: number;
}

export interface FeedbackConfig {
  adapter: FeedbackAdapter;
  projectId?: string;
  apiUrl?: string;
  appVersion?: string;
  buildSha?: string;
  componentVersion?: string;
  env?: 'production' | 'staging' | 'development' | 'test';
  screenId?: string;
  pageName?: string;
  userId?: string;
  userEmail?: string;
  tenantId?: string;
  role?: string;
  corvelRunId?: string;
  metadata?: Record<string, unknown>;
  userProperties?: Record<string, unknown>;
  sessionProvider?: SessionProvider;
  redact?: RedactPattern[];
  maxConsoleErrors?: number;
  maxNetworkErrors?: number;
  maxBreadcrumbs?: number;
  toastDuration?: number;
  themeColor?: string;
  showBranding?: boolean;
  autoScreenshot?: boolean;
  planCheckEndpoint?: string;
  notificationsEndpoint?: string;
  enableNotifications?: boolean;
  notificationScope?: 'project' | 'all';
  notificationPollInterval?: number;
  disableVisibilityRefetch?: boolean;
  proactiveTriggers?: ProactiveTriggers | false;
  assumptions?: { enabled?: boolean; endpoint?: string };
}

/** The page's own origin, the base of requests for which nothing else is configured. */
export function pageOrigin(): string {
  return window.location.origin;
}
