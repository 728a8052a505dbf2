import type { FeedbackConfig } from '../config';
import type { Breadcrumb, ConsoleErrorEntry, FeedbackContext, NetworkErrorEntry } from '../records';
import { redactUrl } from './redact';

export interface RecordedContext {
  consoleErrors: ConsoleErrorEntry[];
  networkErrors: NetworkErrorEntry[];
  breadcrumbs: Breadcrumb[];
}

export interface ScreenOverride {
  screenId?: string;
  pageName?: string;
}

/** A `FeedbackContext` of this moment. Absent values are left out of it. */
export function captureContext(config: FeedbackConfig, recorded: RecordedContext, screen: ScreenOverride): FeedbackContext {
  const context: FeedbackContext = {
    url: redactUrl(window.location.href, config.redact),
    route: window.location.pathname,
    screenId: screen.screenId ?? config.screenId,
    pageName: screen.pageName ?? config.pageName,
    appVersion: config.appVersion,
    buildSha: config.buildSha,
    componentVersion: config.componentVersion,
    env: config.env,
    viewport: { width: window.innerWidth, height: window.innerHeight, devicePixelRatio: window.devicePixelRatio },
    userAgent: navigator.userAgent,
    language: navigator.language,
    timestamp: new Date().toISOString(),
    consoleErrors: recorded.consoleErrors,
    networkErrors: recorded.networkErrors,
    breadcrumbs: recorded.breadcrumbs,
  };
  for (const key of Object.keys(context) as (keyof FeedbackContext)[]) if (context[key] === undefined) delete context[key];
  return context;
}
