import type { FeedbackFormState } from '../provider/submission';
import type { FeedbackType } from '../records';

export const EMPTY_FORM: FeedbackFormState = {
  type: 'feedback',
  title: '',
  description: '',
  includeTechnicalDetails: true,
  includeRecentSteps: true,
  includeEmail: false,
  includeScreenshot: false,
  screenshots: [],
};

/** The form as an opening starts it from the initial values. */
export function startingForm(initial: Partial<FeedbackFormState>): FeedbackFormState {
  const screenshots = initial.screenshots ?? [];
  return {
    ...EMPTY_FORM,
    type: initial.type ?? 'feedback',
    title: initial.title ?? '',
    description: initial.description ?? '',
    category: initial.category,
    severity: initial.severity,
    impact: initial.impact,
    email: initial.email,
    includeEmail: Boolean(initial.email),
    includeScreenshot: screenshots.length > 0,
    screenshots,
  };
}

/** Choosing a tab: a fresh title and details, and the tab's category. */
export function switchTab(form: FeedbackFormState, type: FeedbackType): FeedbackFormState {
  return {
    ...form,
    type,
    title: '',
    description: '',
    impact: undefined,
    severity: undefined,
    category: type === 'bug_report' ? 'bug' : type === 'feature_request' ? 'feature' : undefined,
  };
}

export const TAB_TEXTS: Record<FeedbackType, { label: string; titleLabel: string; titlePlaceholder: string; detailsPlaceholder: string }> = {
  feedback: { label: 'Feedback', titleLabel: 'Title', titlePlaceholder: 'Brief summary', detailsPlaceholder: 'Tell us more...' },
  feature_request: { label: 'Feature', titleLabel: 'What would you like?', titlePlaceholder: 'e.g., Add dark mode support', detailsPlaceholder: 'Why would this be useful?' },
  bug_report: { label: 'Bug', titleLabel: 'What went wrong?', titlePlaceholder: "e.g., Button doesn't work on the checkout page", detailsPlaceholder: 'Any additional context...' },
};
