// The workbench's configuration of the feedback widget, built once when the page loads.
import { createHybridAdapter, FEEDBACK_SERVICE_KEY, FEEDBACK_SERVICE_URL, type FeedbackConfig } from '@quillo/feedback';

export interface FeedbackServiceSettings {
  serviceUrl: string;
  serviceKey: string;
}

export function workbenchFeedbackConfig(settings: FeedbackServiceSettings = { serviceUrl: FEEDBACK_SERVICE_URL, serviceKey: FEEDBACK_SERVICE_KEY }): FeedbackConfig {
  return {
    adapter: createHybridAdapter({ supabaseUrl: settings.serviceUrl, supabaseKey: settings.serviceKey }),
    projectId: 'quillo-desk',
    // The widget's own version, not the workbench's.
    appVersion: '1.2.16',
    env: 'production',
    themeColor: '#ae3027',
  };
}
