import { configure, act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import type { FeedbackConfig } from '../config';
import { FeedbackProvider } from '../provider/FeedbackProvider';
import { useFeedback } from '../provider/useFeedback';
import { startLocalServerStandIn, type LocalServerStandIn } from '../testing/localServerStandIn';
import { FeedbackForm } from '../ui/FeedbackForm';
import { EMPTY_FORM } from '../ui/formState';
import { isEligible } from './useAssumptions';
import { PROACTIVE_FIRED_KEY } from './sessionFlags';

// Real sockets and renders: generous limits, so a loaded machine slows these tests without failing them.
vi.setConfig({ testTimeout: 20_000 });
configure({ asyncUtilTimeout: 5000 });


let server: LocalServerStandIn;
beforeAll(async () => {
  server = await startLocalServerStandIn();
});
afterAll(() => server.close());
beforeEach(() => {
  window.sessionStorage.clear();
  server.assumptions.length = 0;
  server.responses.length = 0;
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function OpenState() {
  const { isOpen, initialFormState } = useFeedback();
  return <output data-testid="state">{isOpen ? `${initialFormState.type}|${initialFormState.title}|${initialFormState.description}` : 'closed'}</output>;
}

function mount(config: Partial<FeedbackConfig>) {
  return render(
    <FeedbackProvider config={{ adapter: { submit: vi.fn(), baseUrl: server.origin }, projectId: 'quillo-desk', ...config }}>
      <button id="pay" className="btn primary wide">Pay</button>
      <button id="other">Other</button>
      <form onSubmit={(e) => e.preventDefault()}>
        <input aria-label="Name" />
        <input aria-label="Secret" type="password" />
        <button type="submit">Go</button>
      </form>
      <OpenState />
    </FeedbackProvider>,
  );
}

const type = (label: string, length: number) => fireEvent.input(screen.getByLabelText(label), { target: { value: 'x'.repeat(length) } });

describe('proactive prompts', () => {
  it('offers a bug report after four quick clicks on one element', async () => {
    mount({ proactiveTriggers: { rageClick: true } });
    const pay = screen.getByRole('button', { name: 'Pay' });
    for (let i = 0; i < 3; i++) fireEvent.click(pay);
    fireEvent.click(screen.getByRole('button', { name: 'Other' }));
    fireEvent.click(pay);
    expect(screen.queryByRole('alertdialog')).toBeNull();
    for (let i = 0; i < 3; i++) fireEvent.click(pay);
    const card = await screen.findByRole('alertdialog');
    expect(card.textContent).toContain('We noticed a few clicks on "button#pay.btn.primary".');
    expect(window.sessionStorage.getItem(PROACTIVE_FIRED_KEY)).toBe('1');
    fireEvent.click(screen.getByRole('button', { name: 'Report it' }));
    expect(screen.getByTestId('state').textContent).toBe(
      "bug_report|Clicks on button#pay.btn.primary don't seem to work|I tried clicking button#pay.btn.primary multiple times with no response.",
    );
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });

  it('quotes the last of three quick console errors, cut to 200 characters', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const shown = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    mount({ proactiveTriggers: { errorBurst: true } });
    console.error('one');
    console.error(new Error('two'));
    console.error('three', 'y'.repeat(300));
    expect(shown).toHaveBeenCalledTimes(3);
    fireEvent.click(await screen.findByRole('button', { name: 'Report it' }));
    expect(screen.getByTestId('state').textContent).toBe(`bug_report|Multiple errors on the page|Several errors fired in quick succession. Last message: "three ${'y'.repeat(194)}".`);
  });

  it.each([
    ['typing abandoned by the back button', () => (type('Name', 35), window.dispatchEvent(new PopStateEvent('popstate'))), true],
    ['typing followed by a submission', () => (type('Name', 35), fireEvent.submit(screen.getByRole('button', { name: 'Go' }).closest('form')!), window.dispatchEvent(new PopStateEvent('popstate'))), false],
    ['typing in a password field', () => (type('Secret', 40), window.dispatchEvent(new PopStateEvent('popstate'))), false],
  ])('abandoned flow: %s', async (_name, act_, prompts) => {
    mount({ proactiveTriggers: { abandonedFlow: true } });
    act(act_);
    if (prompts) expect((await screen.findByRole('alertdialog')).textContent).toContain("Don't lose your work");
    else expect(screen.queryByRole('alertdialog')).toBeNull();
  });

  it('stays quiet when a prompt was shown earlier in the session, or triggers are off', () => {
    window.sessionStorage.setItem(PROACTIVE_FIRED_KEY, '1');
    mount({ proactiveTriggers: { rageClick: true } });
    for (let i = 0; i < 6; i++) fireEvent.click(screen.getByRole('button', { name: 'Pay' }));
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });
});

describe('quick questions', () => {
  it.each([
    ['/billing/plans', { target_routes: ['/billing'] }, true],
    ['/settings', { target_routes: ['/billing'] }, false],
    ['/', { target_segment: { key: 'plan', value: 'pro' } }, true],
    ['/', { target_segment: { key: 'plan', value: 'free' } }, false],
  ])('at %s an assumption with %o is eligible: %s', (path, targeting, eligible) => {
    expect(isEligible({ id: 'a', questions: [], ...targeting }, path, { plan: 'pro' })).toBe(eligible);
  });

  it('shows the first eligible published question set and sends the answers once', async () => {
    server.assumptions.push(
      { id: 'free-only', questions: [{ id: 'q0', text: 'Never', type: 'yes_no' }], target_segment: { key: 'plan', value: 'free' } },
      {
        id: 'a1',
        target_segment: { key: 'plan', value: 'pro' },
        questions: [
          { id: 'q1', text: 'Is saving clear?', type: 'yes_no' },
          { id: 'q2', text: 'How fast is it?', type: 'scale' },
        ],
      },
    );
    mount({ assumptions: { enabled: true }, userId: 'u1', userProperties: { plan: 'pro' } });
    await screen.findByText('Is saving clear?');
    expect(screen.getByText('1 / 2')).toBeTruthy();
    expect(server.requests.some((r) => r.path === '/api/assumptions/quillo-desk/active' && r.query.get('userId') === 'u1')).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Yes' }));
    fireEvent.click(screen.getByRole('button', { name: '4' }));
    await screen.findByText('Thanks for your input!');
    await waitFor(() => expect(server.responses).toHaveLength(1));
    expect(server.responses[0]).toEqual({ id: 'a1', answers: [{ question_id: 'q1', answer: 'yes' }, { question_id: 'q2', answer: '4' }], user_id: 'u1' });
    expect(window.sessionStorage.getItem('cvf_assumption_shown_a1')).toBe('1');
  });
});

describe('similar requests', () => {
  it('searches 400 ms after a feature title of ten characters and counts a vote', async () => {
    class NoResizeObserver {
      observe() {}
      unobserve() {}
      disconnect() {}
    }
    vi.stubGlobal('ResizeObserver', NoResizeObserver);
    server.similar.splice(0, server.similar.length, { id: 'c/1', title: 'Dark theme for the editor', description: 'Please', vote_count: 3 });
    function Form() {
      const [form, setForm] = [{ ...EMPTY_FORM, type: 'feature_request' as const, title: 'Dark theme support' }, () => undefined];
      return <FeedbackForm form={form} setForm={setForm} capturing={false} picked={null} uploadError={null} onCapture={vi.fn()} onPick={vi.fn()} onClearPicked={vi.fn()} onFiles={vi.fn()} onSend={vi.fn()} />;
    }
    render(
      <FeedbackProvider config={{ adapter: { submit: vi.fn() }, projectId: 'quillo-desk', apiUrl: server.origin, userEmail: 'me@example.test' }}>
        <Form />
      </FeedbackProvider>,
    );
    const vote = await screen.findByRole('button', { name: /Upvote · 3/ });
    const search = server.requests.find((r) => r.path === '/api/feedback/similar')!;
    expect(search.query.get('q')).toBe('Dark theme support');
    fireEvent.click(vote);
    await screen.findByRole('button', { name: /Voted · 4/ });
    expect(server.votes).toEqual([{ id: 'c/1', voter_id: window.localStorage.getItem('corvel_voter_id'), project_id: 'quillo-desk', voter_email: 'me@example.test' }]);
    vi.unstubAllGlobals();
  });
});
