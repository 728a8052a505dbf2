import { createContext, useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import type { FeedbackConfig } from '../config';
import type { Breadcrumb, ConsoleErrorEntry, FeedbackContext, NetworkErrorEntry, PlanStatus } from '../records';
import { captureContext as assembleContext, type ScreenOverride } from '../context/captureContext';
import { recordConsoleErrors, recordFailedRequests, recordSteps } from '../context/recorders';
import { Ring } from '../context/ring';
import { buildFeedbackEvent, formProblem, type FeedbackFormState, type HighlightedElement } from './submission';
import { checkPlanStatus, PLAN_CHECK_INTERVAL_MS } from './planCheck';
import { useToast, type Toast } from './useToast';
import { useWidgetExtras, type WidgetExtras } from './extras';

export interface SubmitAnswer {
  success: boolean;
  reportId?: string;
}

export interface StepInput {
  type: Breadcrumb['type'];
  target: string;
  data?: Record<string, unknown>;
}

export interface FeedbackContextValue extends WidgetExtras {
  config: FeedbackConfig;
  isOpen: boolean;
  isSubmitting: boolean;
  submitError: string | null;
  lastReportId: string | null;
  initialFormState: Partial<FeedbackFormState>;
  planStatus: PlanStatus | null;
  isLimitReached: boolean;
  toast: Toast | null;
  openFeedback(values?: Partial<FeedbackFormState>): void;
  openBugReport(values?: Partial<FeedbackFormState>): void;
  reportBug(details?: { title?: string; description?: string }): void;
  close(): void;
  submit(form: FeedbackFormState, screenshots?: string[], element?: HighlightedElement | null): Promise<SubmitAnswer>;
  captureContext(): FeedbackContext;
  addBreadcrumb(step: StepInput): void;
  setScreen(values: ScreenOverride): void;
  dismissToast(): void;
}

export const FeedbackReactContext = createContext<FeedbackContextValue | null>(null);

const LIMIT_REACHED_STATUS: PlanStatus = {
  can_submit: false,
  tickets_used: 0,
  tickets_limit: 50,
  plan: 'free',
  message: 'Monthly feedback limit reached.',
};

/** The three context rings; a change of a size keeps what was recorded. */
function useRing<T>(size: number) {
  const ring = useRef(new Ring<T>(size));
  if (ring.current.limit !== size) ring.current = ring.current.resized(size);
  return ring;
}

export function FeedbackProvider({ config, children }: { config: FeedbackConfig; children?: ReactNode }) {
  const [isOpen, setIsOpen] = useState(false);
  const [isSubmitting, setIsSubmitting] = useState(false);
  const [submitError, setSubmitError] = useState<string | null>(null);
  const [lastReportId, setLastReportId] = useState<string | null>(null);
  const [initialFormState, setInitialFormState] = useState<Partial<FeedbackFormState>>({});
  const [planStatus, setPlanStatus] = useState<PlanStatus | null>(null);
  const [isLimitReached, setIsLimitReached] = useState(false);
  const [showNotifications, setShowNotifications] = useState(false);
  const screen = useRef<ScreenOverride>({});
  const sending = useRef(false);
  const { toast, showToast, dismissToast } = useToast(config.toastDuration ?? 5000);

  const consoleErrors = useRing<ConsoleErrorEntry>(config.maxConsoleErrors ?? 10);
  const networkErrors = useRing<NetworkErrorEntry>(config.maxNetworkErrors ?? 5);
  const breadcrumbs = useRing<Breadcrumb>(config.maxBreadcrumbs ?? 20);
  useEffect(() => recordConsoleErrors((entry) => consoleErrors.current.push(entry)), [consoleErrors, config.maxConsoleErrors]);
  useEffect(() => recordFailedRequests((entry) => networkErrors.current.push(entry)), [networkErrors, config.maxNetworkErrors]);
  useEffect(() => recordSteps((entry) => breadcrumbs.current.push(entry)), [breadcrumbs, config.maxBreadcrumbs]);

  useEffect(() => {
    if (!config.themeColor) return;
    const root = document.documentElement.style;
    root.setProperty('--feedback-primary', config.themeColor);
    root.setProperty('--feedback-primary-hover', config.themeColor);
  }, [config.themeColor]);

  const configRef = useRef(config);
  configRef.current = config;
  const runPlanCheck = useCallback(async () => {
    const status = await checkPlanStatus(configRef.current);
    if (status) {
      setPlanStatus(status);
      setIsLimitReached(!status.can_submit);
    }
  }, []);
  useEffect(() => {
    if (!config.projectId) return;
    void runPlanCheck();
    const timer = setInterval(() => void runPlanCheck(), PLAN_CHECK_INTERVAL_MS);
    return () => clearInterval(timer);
  }, [config.projectId, config.planCheckEndpoint, runPlanCheck]);

  const open = useCallback(
    (values: Partial<FeedbackFormState>) => {
      setInitialFormState(values);
      setSubmitError(null);
      setIsOpen(true);
      if (configRef.current.projectId) void runPlanCheck();
    },
    [runPlanCheck],
  );
  const openFeedback = useCallback((values: Partial<FeedbackFormState> = {}) => open({ type: 'feedback', ...values }), [open]);
  const openBugReport = useCallback((values: Partial<FeedbackFormState> = {}) => open({ type: 'bug_report', ...values }), [open]);
  const reportBug = useCallback(
    (details: { title?: string; description?: string } = {}) => openBugReport({ title: details.title ?? '', description: details.description ?? '' }),
    [openBugReport],
  );
  const close = useCallback(() => {
    setIsOpen(false);
    setInitialFormState({});
    setSubmitError(null);
    setShowNotifications(false);
  }, []);

  const captureContext = useCallback(
    () =>
      assembleContext(
        configRef.current,
        { consoleErrors: consoleErrors.current.values(), networkErrors: networkErrors.current.values(), breadcrumbs: breadcrumbs.current.values() },
        screen.current,
      ),
    [consoleErrors, networkErrors, breadcrumbs],
  );
  const addBreadcrumb = useCallback(
    (step: StepInput) => breadcrumbs.current.push({ ...step, timestamp: new Date().toISOString() }),
    [breadcrumbs],
  );
  const setScreen = useCallback((values: ScreenOverride) => {
    screen.current = { ...screen.current, ...values };
  }, []);

  const fail = useCallback(
    (message: string): SubmitAnswer => {
      setSubmitError(message);
      showToast({ type: 'error', message });
      return { success: false };
    },
    [showToast],
  );

  const submit = useCallback(
    async (form: FeedbackFormState, screenshots?: string[], element?: HighlightedElement | null): Promise<SubmitAnswer> => {
      // One sending at a time: a second press while one runs sends nothing.
      if (sending.current) return { success: false };
      sending.current = true;
      setIsSubmitting(true);
      setSubmitError(null);
      try {
        const current = configRef.current;
        if (!current.projectId) return fail('No project selected. Please create or select a project before submitting feedback.');
        const problem = formProblem(form, form.includeScreenshot ? screenshots : undefined);
        if (problem) return fail(problem);
        const event = buildFeedbackEvent(form, screenshots, element, current, captureContext());
        const result = await current.adapter.submit(event);
        if (result.error === 'limit_reached') {
          setIsLimitReached(true);
          setPlanStatus((previous) => (previous ? { ...previous, can_submit: false } : { ...LIMIT_REACHED_STATUS }));
          setSubmitError('This project has reached its monthly feedback limit.');
          return { success: false };
        }
        if (result.success) {
          setLastReportId(result.id ?? null);
          close();
          showToast({ type: 'success', message: 'Thanks for your feedback!', feedbackId: result.id });
          return { success: true, reportId: result.id };
        }
        return fail(result.error || 'Failed to submit feedback');
      } catch (error) {
        return fail(error instanceof Error ? error.message : 'An unexpected error occurred');
      } finally {
        sending.current = false;
        setIsSubmitting(false);
      }
    },
    [captureContext, close, fail, showToast],
  );

  const extras = useWidgetExtras(config, { openBugReport, showNotifications, setShowNotifications });

  const value = useMemo<FeedbackContextValue>(
    () => ({
      config,
      isOpen,
      isSubmitting,
      submitError,
      lastReportId,
      initialFormState,
      planStatus,
      isLimitReached,
      toast,
      openFeedback,
      openBugReport,
      reportBug,
      close,
      submit,
      captureContext,
      addBreadcrumb,
      setScreen,
      dismissToast,
      ...extras.value,
    }),
    [config, isOpen, isSubmitting, submitError, lastReportId, initialFormState, planStatus, isLimitReached, toast, openFeedback, openBugReport, reportBug, close, submit, captureContext, addBreadcrumb, setScreen, dismissToast, extras.value],
  );

  return (
    <FeedbackReactContext.Provider value={value}>
      {children}
      {extras.cards}
    </FeedbackReactContext.Provider>
  );
}
