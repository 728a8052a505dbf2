// The feedback widget's public entry: the only module the workbench imports.
export * from './records';
export type { FeedbackConfig, SessionProvider, ProactiveTriggers } from './config';
export { createSupabaseAdapter, usageMonth, type SupabaseAdapterOptions } from './adapters/supabaseAdapter';
export { createHttpAdapter, type HttpAdapterOptions } from './adapters/httpAdapter';
export { createHybridAdapter, DEFAULT_LOCAL_SERVER_URL, type HybridAdapterOptions, type AdapterMode } from './adapters/hybridAdapter';
export { getSupabaseClient } from './adapters/supabaseClient';
export { subscribeNotificationSocket } from './adapters/notificationSocket';
export { redactPii, redactUrl, describeElement } from './context/redact';
export { FeedbackProvider, type FeedbackContextValue, type SubmitAnswer } from './provider/FeedbackProvider';
export { useFeedback } from './provider/useFeedback';
export type { FeedbackFormState, HighlightedElement } from './provider/submission';
export type { Toast } from './provider/useToast';
export { FEEDBACK_SERVICE_URL, FEEDBACK_SERVICE_KEY, FEEDBACK_LOCAL_SERVER_URL } from './settings';
