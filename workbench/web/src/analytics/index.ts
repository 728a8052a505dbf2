export {
  ANALYTICS_NOTICE_KEY,
  ANALYTICS_OPT_OUT_KEY,
  captureEvent,
  dismissAnalyticsNotice,
  initAnalytics,
  isAnalyticsEnabled,
  isAnalyticsNoticeDismissed,
  setAnalyticsOptOut,
  trackEvent,
} from './analytics';
export type { AnalyticsClient } from './analytics';
export { ANALYTICS_EVENTS, isAnalyticsEventName } from './events';
export type { AnalyticsEventName } from './events';
export { SCRUBBED_KEYS, scrubAnalyticsProps } from './scrub';
