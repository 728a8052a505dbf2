// Turning a filled form into the `FeedbackEvent` an adapter sends.
import type { FeedbackConfig } from '../config';
import type { FeedbackCategory, FeedbackContext, FeedbackEvent, FeedbackType, Impact, Severity } from '../records';
import { redactPii } from '../context/redact';
import { screenshotProblem } from '../adapters/screenshots';

export interface FeedbackFormState {
  type: FeedbackType;
  title: string;
  description: string;
  category?: FeedbackCategory;
  severity?: Severity;
  impact?: Impact;
  email?: string;
  includeTechnicalDetails: boolean;
  includeRecentSteps: boolean;
  includeEmail: boolean;
  includeScreenshot: boolean;
  screenshots: string[];
}

export interface HighlightedElement {
  selector: string;
  boundingBox: { x: number; y: number; width: number; height: number };
  tagName: string;
  text?: string;
}

export const MAX_TITLE_LENGTH = 200;
export const MAX_DESCRIPTION_LENGTH = 5000;

// Control characters other than tab and line breaks say nothing and break some readers.
const CONTROL_CHARACTERS = /[\u0000-\u0008\u000b\u000c\u000e-\u001f\u007f]/g;

export function cleanTitle(text: string): string {
  return text.replace(CONTROL_CHARACTERS, '').replace(/[\r\n\t]+/g, ' ').trim();
}

export function cleanDescription(text: string | undefined): string | undefined {
  return text === undefined ? undefined : text.replace(CONTROL_CHARACTERS, '');
}

/** Why the form cannot be sent as it is, or null. */
export function formProblem(form: Pick<FeedbackFormState, 'title' | 'description'>, screenshots: readonly string[] | undefined): string | null {
  const title = cleanTitle(form.title ?? '');
  if (title === '') return 'Please enter a title.';
  if (title.length > MAX_TITLE_LENGTH) return `The title can be at most ${MAX_TITLE_LENGTH} characters long.`;
  if ((cleanDescription(form.description) ?? '').length > MAX_DESCRIPTION_LENGTH) return `The details can be at most ${MAX_DESCRIPTION_LENGTH} characters long.`;
  return screenshotProblem(screenshots);
}

/** The context as the dialog's switches allow it; address, route, versions, language and time stay. */
export function narrowContext(context: FeedbackContext, form: Pick<FeedbackFormState, 'includeTechnicalDetails' | 'includeRecentSteps'>): FeedbackContext {
  const narrowed = { ...context };
  if (!form.includeTechnicalDetails) {
    narrowed.consoleErrors = [];
    narrowed.networkErrors = [];
    narrowed.userAgent = '';
    narrowed.viewport = { width: 0, height: 0 };
  }
  if (!form.includeRecentSteps) narrowed.breadcrumbs = [];
  return narrowed;
}

type SessionFields = Pick<FeedbackEvent, 'session_id' | 'session_provider' | 'session_replay_url' | 'user_properties'>;

export function sessionFields(config: FeedbackConfig): SessionFields {
  const provider = config.sessionProvider;
  if (!provider) return config.userProperties ? { user_properties: config.userProperties } : {};
  try {
    const sessionId = provider.getSessionId() || undefined;
    const providerProperties = provider.getUserProperties() ?? undefined;
    const replayUrl = sessionId ? provider.getReplayUrl(sessionId) || undefined : undefined;
    const fields: SessionFields = {};
    if (sessionId) {
      fields.session_id = sessionId;
      fields.session_provider = provider.name;
    }
    if (replayUrl) fields.session_replay_url = replayUrl;
    if (config.userProperties || providerProperties) fields.user_properties = { ...config.userProperties, ...providerProperties };
    return fields;
  } catch (error) {
    console.warn('[Feedback] sessionProvider threw — skipping session metadata:', error);
    return {};
  }
}

export function buildFeedbackEvent(
  form: FeedbackFormState,
  screenshots: string[] | undefined,
  element: HighlightedElement | null | undefined,
  config: FeedbackConfig,
  context: FeedbackContext,
  now = new Date(),
): FeedbackEvent {
  const email = form.includeEmail && form.email?.trim() ? form.email.trim() : config.userEmail;
  const event: FeedbackEvent = {
    type: form.type,
    project_id: config.projectId ?? '',
    timestamp: now.toISOString(),
    event_id: crypto.randomUUID(),
    title: redactPii(cleanTitle(form.title)),
    description: redactPii(cleanDescription(form.description)),
    category: form.category,
    severity: form.severity,
    impact: form.impact,
    email,
    context: narrowContext(context, form),
    screenshots: form.includeScreenshot ? (screenshots ?? []) : undefined,
    highlighted_element: element
      ? { selector: element.selector, bounding_box: element.boundingBox, tag_name: element.tagName, text: element.text }
      : undefined,
    user_id: config.userId,
    tenant_id: config.tenantId,
    role: config.role,
    corvel_run_id: config.corvelRunId,
    metadata: config.metadata,
    ...sessionFields(config),
  };
  for (const key of Object.keys(event) as (keyof FeedbackEvent)[]) if (event[key] === undefined) delete event[key];
  return event;
}
