import { configure, act, cleanup, render, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { FeedbackConfig } from '../config';
import type { FeedbackAdapter, FeedbackEvent, PlanStatus, SubmitResult } from '../records';
import { FeedbackProvider } from './FeedbackProvider';
import { useFeedback } from './useFeedback';
import type { FeedbackFormState } from './submission';

// Real sockets and renders: generous limits, so a loaded machine slows these tests without failing them.
vi.setConfig({ testTimeout: 20_000 });
configure({ asyncUtilTimeout: 5000 });


const form = (values: Partial<FeedbackFormState> = {}): FeedbackFormState => ({
  type: 'bug_report',
  title: 'Broken save for jane@example.test',
  description: 'card 4111 1111 1111 1111',
  includeTechnicalDetails: true,
  includeRecentSteps: true,
  includeEmail: false,
  includeScreenshot: false,
  screenshots: [],
  ...values,
});

function fakeAdapter(answer: SubmitResult = { success: true, id: 'r1' }, plan?: PlanStatus) {
  const sent: FeedbackEvent[] = [];
  const adapter: FeedbackAdapter = {
    submit: vi.fn(async (event: FeedbackEvent) => {
      sent.push(event);
      return answer;
    }),
    getPlanStatus: plan ? vi.fn(async () => plan) : undefined,
  };
  return { adapter, sent };
}

function mount(config: Partial<FeedbackConfig> & { adapter: FeedbackAdapter }) {
  const wrapper = ({ children }: { children: ReactNode }) => (
    <FeedbackProvider config={{ projectId: 'quillo-desk', ...config }}>{children}</FeedbackProvider>
  );
  return renderHook(() => useFeedback(), { wrapper });
}

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('useFeedback', () => {
  it('throws outside a provider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(() => renderHook(() => useFeedback())).toThrow('useFeedback must be used within a FeedbackProvider');
  });
});

describe('plan check', () => {
  it('runs at mount, every 300 s and on each opening', async () => {
    vi.useFakeTimers();
    const plan: PlanStatus = { can_submit: false, tickets_used: 50, tickets_limit: 50, plan: 'free', message: 'Used up' };
    const { adapter } = fakeAdapter(undefined, plan);
    const { result } = mount({ adapter });
    await act(async () => vi.advanceTimersByTimeAsync(0));
    const calls = () => (adapter.getPlanStatus as ReturnType<typeof vi.fn>).mock.calls.length;
    const atMount = calls();
    expect(atMount).toBeGreaterThanOrEqual(1);
    expect(result.current).toMatchObject({ planStatus: plan, isLimitReached: true });
    await act(async () => vi.advanceTimersByTimeAsync(300_000));
    expect(calls()).toBe(atMount + 1);
    await act(async () => result.current.openFeedback());
    expect(calls()).toBe(atMount + 2);
  });

  it('does not run without a project, and sending fails at once', async () => {
    const { adapter } = fakeAdapter(undefined, { can_submit: true, tickets_used: 0, tickets_limit: 50, plan: 'free' });
    const { result } = mount({ adapter, projectId: undefined });
    let answer;
    await act(async () => {
      answer = await result.current.submit(form());
    });
    expect(answer).toEqual({ success: false });
    expect(result.current.submitError).toBe('No project selected. Please create or select a project before submitting feedback.');
    expect(adapter.getPlanStatus).not.toHaveBeenCalled();
    expect(adapter.submit).not.toHaveBeenCalled();
  });
});

describe('submission', () => {
  it('redacts, narrows the context and closes on success', async () => {
    const { adapter, sent } = fakeAdapter();
    const { result } = mount({ adapter, userEmail: 'dev@example.test', themeColor: '#ae3027' });
    expect(document.documentElement.style.getPropertyValue('--feedback-primary')).toBe('#ae3027');
    act(() => result.current.openFeedback());
    let answer;
    await act(async () => {
      answer = await result.current.submit(form({ includeTechnicalDetails: false, includeRecentSteps: false }), ['ignored'], {
        selector: 'button#save',
        boundingBox: { x: 1, y: 2, width: 3, height: 4 },
        tagName: 'BUTTON',
      });
    });
    expect(answer).toEqual({ success: true, reportId: 'r1' });
    const [event] = sent;
    expect(event.title).toBe('Broken save for [EMAIL]');
    expect(event.description).toBe('card [CARD]');
    expect(event.email).toBe('dev@example.test');
    expect(event.screenshots).toBeUndefined();
    expect(event.highlighted_element).toEqual({ selector: 'button#save', bounding_box: { x: 1, y: 2, width: 3, height: 4 }, tag_name: 'BUTTON' });
    expect(event.context).toMatchObject({ consoleErrors: [], networkErrors: [], breadcrumbs: [], userAgent: '', viewport: { width: 0, height: 0 } });
    expect(event.context.url).toBe(window.location.href);
    expect(Object.keys(event).slice(0, 5)).toEqual(['type', 'project_id', 'timestamp', 'event_id', 'title']);
    expect(result.current).toMatchObject({ isOpen: false, lastReportId: 'r1', toast: { type: 'success', message: 'Thanks for your feedback!', feedbackId: 'r1' } });
  });

  it('sends the typed address only while "Your email" is on', async () => {
    const { adapter, sent } = fakeAdapter();
    const { result } = mount({ adapter });
    await act(async () => void (await result.current.submit(form({ includeEmail: false, email: 'typed@example.test' }))));
    await act(async () => void (await result.current.submit(form({ includeEmail: true, email: 'typed@example.test' }))));
    expect(sent.map((e) => e.email)).toEqual([undefined, 'typed@example.test']);
  });

  it('shows the limit screen state on limit_reached without an earlier status', async () => {
    const { adapter } = fakeAdapter({ success: false, error: 'limit_reached' });
    const { result } = mount({ adapter });
    await act(async () => void (await result.current.submit(form())));
    expect(result.current).toMatchObject({
      isLimitReached: true,
      planStatus: { can_submit: false, tickets_used: 0, tickets_limit: 50, plan: 'free', message: 'Monthly feedback limit reached.' },
      submitError: 'This project has reached its monthly feedback limit.',
    });
  });

  it.each([
    ['an adapter error', { success: false, error: 'Server error: 500' }, 'Server error: 500'],
    ['an error without text', { success: false }, 'Failed to submit feedback'],
  ])('reports %s', async (_name, answer, message) => {
    const { adapter } = fakeAdapter(answer as SubmitResult);
    const { result } = mount({ adapter });
    await act(async () => void (await result.current.submit(form())));
    expect(result.current.submitError).toBe(message);
    expect(result.current.toast).toEqual({ type: 'error', message });
  });

  it.each([
    ['a 10,000-character title', { title: 'x'.repeat(10_000) }, 'The title can be at most 200 characters long.'],
    ['a title of control characters', { title: '\u0001\u0002 \u0007' }, 'Please enter a title.'],
    ['20 screenshots', { includeScreenshot: true }, 'At most 10 screenshots can be sent with one report.'],
  ])('refuses %s without calling the adapter', async (_name, values, message) => {
    const { adapter } = fakeAdapter();
    const { result } = mount({ adapter });
    await act(async () => void (await result.current.submit(form(values), Array(20).fill('data:image/png;base64,AA=='))));
    expect(result.current.submitError).toBe(message);
    expect(adapter.submit).not.toHaveBeenCalled();
  });

  it('sends once when Send is pressed twice', async () => {
    let finish!: (r: SubmitResult) => void;
    const adapter: FeedbackAdapter = { submit: vi.fn(() => new Promise<SubmitResult>((resolve) => (finish = resolve))) };
    const { result } = mount({ adapter });
    let first!: Promise<unknown>;
    let second!: Promise<unknown>;
    act(() => {
      first = result.current.submit(form());
      second = result.current.submit(form());
    });
    await act(async () => finish({ success: true, id: 'x' }));
    expect(await second).toEqual({ success: false });
    expect(await first).toEqual({ success: true, reportId: 'x' });
    expect(adapter.submit).toHaveBeenCalledTimes(1);
  });

  it('turns a thrown adapter error into a message, and a throwing session provider into no session fields', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const sent: FeedbackEvent[] = [];
    const adapter: FeedbackAdapter = {
      submit: vi.fn(async (e: FeedbackEvent) => {
        sent.push(e);
        if (sent.length === 2) throw new Error('socket hang up');
        return { success: true, id: 'a' };
      }),
    };
    const sessionProvider = { name: 'rec', getSessionId: () => { throw new Error('x'); }, getUserProperties: () => ({}), getReplayUrl: () => null };
    const { result } = mount({ adapter, sessionProvider, userProperties: { plan: 'pro' } });
    await act(async () => void (await result.current.submit(form())));
    expect(sent[0].session_id).toBeUndefined();
    expect(sent[0].user_properties).toBeUndefined();
    expect(warn).toHaveBeenCalledWith('[Feedback] sessionProvider threw — skipping session metadata:', expect.any(Error));
    await act(async () => void (await result.current.submit(form())));
    expect(result.current.submitError).toBe('socket hang up');
  });
});

describe('context rings', () => {
  it('carries console errors, failed requests and steps with their sizes', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { adapter, sent } = fakeAdapter();
    window.fetch = vi.fn(async () => new Response('', { status: 500 })) as typeof fetch;
    function Clicker() {
      return <button id="b">Go</button>;
    }
    const { result } = mount({ adapter, maxConsoleErrors: 2, maxNetworkErrors: 1, maxBreadcrumbs: 3 });
    render(<Clicker />);
    for (let i = 0; i < 3; i++) console.error(`e${i}`);
    await fetch('/a');
    await fetch('/b');
    for (let i = 0; i < 5; i++) document.getElementById('b')!.click();
    act(() => result.current.addBreadcrumb({ type: 'custom', target: 'saved' }));
    await act(async () => void (await result.current.submit(form())));
    const { context } = sent[0];
    expect(context.consoleErrors.map((e) => e.message)).toEqual(['e1', 'e2']);
    expect(context.networkErrors.map((e) => e.endpoint)).toEqual(['/b']);
    expect(context.breadcrumbs.map((b) => b.target)).toEqual(['button#b "Go"', 'button#b "Go"', 'saved']);
  });
});
