// The shapes of the records the widget sends and receives. They are declared here once; the
// widget checks nothing against them before sending (the dialog keeps its fields in bounds).
import { z } from 'zod';

export const feedbackTypeSchema = z.enum(['feedback', 'bug_report', 'feature_request']);
export const feedbackCategorySchema = z.enum(['bug', 'improvement', 'feature', 'question', 'other']);
export const severitySchema = z.enum(['low', 'medium', 'high', 'critical']);
export const impactSchema = z.enum(['blocks_me', 'annoying', 'minor']);
export const envSchema = z.enum(['production', 'staging', 'development', 'test']);

export const viewportSchema = z.object({ width: z.number(), height: z.number(), devicePixelRatio: z.number().optional() });

export const consoleErrorEntrySchema = z.object({
  message: z.string(),
  stack: z.string().optional(),
  timestamp: z.string(),
});

export const networkErrorEntrySchema = z.object({
  endpoint: z.string(),
  status: z.number(),
  method: z.string(),
  duration: z.number().optional(),
  requestId: z.string().optional(),
  timestamp: z.string(),
});

export const breadcrumbSchema = z.object({
  type: z.enum(['click', 'navigation', 'input', 'custom']),
  target: z.string(),
  timestamp: z.string(),
  data: z.record(z.unknown()).optional(),
});

export const feedbackContextSchema = z.object({
  url: z.string(),
  route: z.string(),
  screenId: z.string().optional(),
  pageName: z.string().optional(),
  appVersion: z.string().optional(),
  buildSha: z.string().optional(),
  componentVersion: z.string().optional(),
  env: envSchema.optional(),
  viewport: viewportSchema,
  userAgent: z.string(),
  language: z.string(),
  timestamp: z.string(),
  consoleErrors: z.array(consoleErrorEntrySchema).max(10),
  networkErrors: z.array(networkErrorEntrySchema).max(5),
  breadcrumbs: z.array(breadcrumbSchema).max(20),
});

export const boundingBoxSchema = z.object({ x: z.number(), y: z.number(), width: z.number(), height: z.number() });

export const feedbackEventSchema = z.object({
  type: feedbackTypeSchema,
  project_id: z.string(),
  timestamp: z.string().datetime(),
  event_id: z.string().uuid(),
  title: z.string().min(1).max(200),
  description: z.string().max(5000).optional(),
  category: feedbackCategorySchema.optional(),
  severity: severitySchema.optional(),
  impact: impactSchema.optional(),
  email: z.string().email().optional(),
  context: feedbackContextSchema,
  screenshots: z.array(z.string()).optional(),
  highlighted_element: z
    .object({ selector: z.string(), bounding_box: boundingBoxSchema, tag_name: z.string(), text: z.string().optional() })
    .optional(),
  user_id: z.string().optional(),
  tenant_id: z.string().optional(),
  role: z.string().optional(),
  corvel_run_id: z.string().uuid().optional(),
  metadata: z.record(z.unknown()).optional(),
  session_id: z.string().optional(),
  session_provider: z.string().optional(),
  session_replay_url: z.string().url().optional(),
  user_properties: z.record(z.unknown()).optional(),
});

export const feedbackNotificationSchema = z.object({
  id: z.string(),
  feedback_id: z.string(),
  type: z.enum(['status_change', 'resolved', 'new_feedback', 'changelog']),
  title: z.string(),
  message: z.string().nullable().optional(),
  read: z.boolean(),
  created_at: z.string(),
  project_id: z.string().optional(),
});

export const planStatusSchema = z.object({
  can_submit: z.boolean(),
  tickets_used: z.number().int(),
  tickets_limit: z.number().int(),
  plan: z.string(),
  message: z.string().optional(),
});

export const submitResultSchema = z.object({ success: z.boolean(), id: z.string().optional(), error: z.string().optional() });

export type FeedbackType = z.infer<typeof feedbackTypeSchema>;
export type FeedbackCategory = z.infer<typeof feedbackCategorySchema>;
export type Severity = z.infer<typeof severitySchema>;
export type Impact = z.infer<typeof impactSchema>;
export type Viewport = z.infer<typeof viewportSchema>;
export type ConsoleErrorEntry = z.infer<typeof consoleErrorEntrySchema>;
export type NetworkErrorEntry = z.infer<typeof networkErrorEntrySchema>;
export type Breadcrumb = z.infer<typeof breadcrumbSchema>;
export type FeedbackContext = z.infer<typeof feedbackContextSchema>;
export type FeedbackEvent = z.infer<typeof feedbackEventSchema>;
export type FeedbackNotification = z.infer<typeof feedbackNotificationSchema>;
export type PlanStatus = z.infer<typeof planStatusSchema>;
export type SubmitResult = z.infer<typeof submitResultSchema>;

export interface NotificationList {
  data: FeedbackNotification[];
  unread_count: number;
}

export interface FeedbackAdapter {
  submit(event: FeedbackEvent): Promise<SubmitResult>;
  getPlanStatus?(projectId: string): Promise<PlanStatus>;
  getNotifications?(projectId: string | undefined, userId: string): Promise<NotificationList>;
  markNotificationRead?(id: string): Promise<void>;
  markAllNotificationsRead?(projectId: string | undefined, userId: string): Promise<void>;
  subscribeToNotifications?(projectId: string | undefined, userId: string, onChange: () => void): () => void;
  baseUrl?: string;
  endpoint?: string;
  mode?(): 'supabase' | 'local-server';
}

/** The plan status of a project the service knows nothing against: free, 50 a month. */
export const FREE_PLAN_STATUS: PlanStatus = { can_submit: true, tickets_used: 0, tickets_limit: 50, plan: 'free' };
