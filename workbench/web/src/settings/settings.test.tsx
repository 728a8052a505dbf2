import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ASSISTANT_GUIDE_URL, ISSUE_FORM_URL, MAKER_REPOSITORY_URL, PRIVACY_URL } from '@quillo/common/settings';
import { ANALYTICS_NOTICE_KEY, ANALYTICS_OPT_OUT_KEY } from '../analytics';
import { trackEvent } from '../analytics/analytics';
import { mountShell, seedLibrary } from '../app/testing';
import { WorkspaceShell } from '../app/WorkspaceShell';
import { HelpMenu } from '../diagnostics/HelpMenu';
import type { DiagnosticSources } from '../diagnostics/diagnosticReport';
import { FOCUS_RING } from '../ui/focusRing';
import { withStorageDisabled } from '../testing/disabledStorage';
import { installFakeShell } from '../testing/fakeShell';
import { AI_TOOLS_KEY, ONBOARDING_SEEN_KEY, ROLE_KEY } from './onboardingChoices';

vi.mock('../analytics/analytics', async (original) => ({
  ...(await original<typeof import('../analytics/analytics')>()),
  trackEvent: vi.fn(),
  initAnalytics: vi.fn(async () => null),
}));
vi.mock('../renderer/CanvasRenderer', () => ({ CanvasRenderer: ({ code }: { code: string }) => <div data-testid="renderer">{code}</div> }));
vi.setConfig({ testTimeout: 30_000 });

const track = vi.mocked(trackEvent);
let mounted: Awaited<ReturnType<typeof mountShell>> | null = null;

beforeEach(() => {
  vi.useFakeTimers({ shouldAdvanceTime: true });
  localStorage.clear();
  track.mockClear();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  mounted?.unmount();
  mounted = null;
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const onboarding = () => screen.queryByTestId('onboarding');
const notice = () => screen.queryByTestId('telemetry-notice');
const button = (name: string, scope: HTMLElement = document.body) => within(scope).getByRole('button', { name });

describe('first-run onboarding', () => {
  it('walks the four steps; picks keep their order, tips follow the table; Get started stores the answers', async () => {
    mounted = await mountShell({ firstRun: true });
    const { user } = mounted;
    expect(screen.getByRole('dialog', { name: 'Turn AI into Apps' })).toHaveTextContent(
      'ZOQ Apps takes the code from ChatGPT, Gemini, Grok or Claude and brings it to life instantly on your device. Everything stays local on your machine.',
    );
    expect(notice()).toBeNull();
    await user.click(button('Next'));
    expect(screen.getByRole('dialog', { name: 'Which AI do you use?' })).toHaveTextContent('Pick any that apply. We will show how to paste from just those.');
    await user.click(button('Claude'));
    await user.click(button('ChatGPT'));
    expect(button('Claude')).toHaveAttribute('aria-pressed', 'true');
    await user.click(button('Next'));
    expect(screen.getByRole('dialog', { name: 'What best describes you?' })).toHaveTextContent('So we can point you to the right tools. Optional.');
    expect(within(onboarding()!).getAllByRole('button')).toHaveLength(12 + 2);
    await user.click(button('Designer'));
    await user.click(button('Next'));
    expect(screen.getByRole('dialog', { name: 'How to paste from your AI' })).toBeInTheDocument();
    const tips = within(onboarding()!).getAllByTestId(/^onboarding-tip-/).map((tip) => tip.dataset.testid);
    expect(tips).toEqual(['onboarding-tip-chatgpt', 'onboarding-tip-claude']);
    await user.click(button('Full guide for every AI →'));
    expect(mounted.shell.opened).toEqual([ASSISTANT_GUIDE_URL]);
    await user.click(button('Get started'));

    expect(onboarding()).toBeNull();
    expect(localStorage.getItem(AI_TOOLS_KEY)).toBe('["claude","chatgpt"]');
    expect(localStorage.getItem(ROLE_KEY)).toBe('designer');
    expect(localStorage.getItem(ONBOARDING_SEEN_KEY)).toBe('1');
    expect(track).toHaveBeenCalledWith('onboarding_completed');
    // The analytics notice follows at once.
    expect(notice()).toHaveTextContent(
      'ZOQ Apps includes anonymous usage analytics to help improve the product. No personal data, no ads, no tracking. Privacy',
    );
  });

  it('Skip stores no picks and no role; Esc and the backdrop do nothing; all four tips without picks', async () => {
    mounted = await mountShell({ firstRun: true });
    const { user } = mounted;
    await user.keyboard('{Escape}');
    fireEvent.mouseDown(onboarding()!.parentElement!);
    expect(onboarding()).not.toBeNull();
    for (let i = 0; i < 3; i++) await user.click(button('Next'));
    expect(within(onboarding()!).getAllByTestId(/^onboarding-tip-/)).toHaveLength(4);
    await user.click(button('Skip'));
    expect(localStorage.getItem(AI_TOOLS_KEY)).toBe('[]');
    expect(localStorage.getItem(ROLE_KEY)).toBeNull();
    expect(localStorage.getItem(ONBOARDING_SEEN_KEY)).toBe('1');
  });

  it('with storage that throws, neither the onboarding nor the notice shows and the page works', async () => {
    const shell = installFakeShell({ home: '/home/me' });
    let view: ReturnType<typeof render> | undefined;
    withStorageDisabled(() => {
      view = render(<WorkspaceShell />);
    });
    expect(onboarding()).toBeNull();
    expect(notice()).toBeNull();
    expect(screen.getByRole('navigation', { name: 'App actions' })).toBeInTheDocument();
    view!.unmount();
    shell.uninstall();
  });
});

describe('analytics notice', () => {
  it('"Got it" dismisses it for good; "Privacy" opens the statement', async () => {
    localStorage.setItem(ONBOARDING_SEEN_KEY, '1');
    mounted = await mountShell({ firstRun: true });
    const { user } = mounted;
    await user.click(button('Privacy', notice()!));
    expect(mounted.shell.opened).toEqual([PRIVACY_URL]);
    await user.click(button('Got it'));
    expect(notice()).toBeNull();
    expect(localStorage.getItem(ANALYTICS_NOTICE_KEY)).toBe('1');
  });
});

describe('settings dialog', () => {
  it('the switch reads On/Off, stores the opt-out both ways and keeps its state when reopened', async () => {
    mounted = await mountShell();
    const { user } = mounted;
    const gear = button('Settings', screen.getByRole('navigation', { name: 'App actions' }));
    expect(gear).toHaveAttribute('title', 'Settings');
    await user.click(gear);
    const dialog = screen.getByRole('dialog', { name: 'Settings' });
    expect(dialog).toHaveTextContent('Usage analytics');
    expect(dialog).toHaveTextContent('Anonymous product usage only: no personal data, no IP, no ads, no session recording. Turn it off any time.');
    const toggle = within(dialog).getByRole('switch');
    expect(toggle).toHaveAttribute('aria-checked', 'true');
    expect(toggle).toHaveTextContent('On');
    expect(toggle.className).toContain(FOCUS_RING);
    await user.click(toggle);
    expect(toggle).toHaveTextContent('Off');
    expect(localStorage.getItem(ANALYTICS_OPT_OUT_KEY)).toBe('1');
    await user.click(button('Close settings'));
    expect(screen.queryByRole('dialog', { name: 'Settings' })).toBeNull();
    await user.click(gear);
    expect(within(screen.getByRole('dialog', { name: 'Settings' })).getByRole('switch')).toHaveAttribute('aria-checked', 'false');
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog', { name: 'Settings' })).toBeNull();
    await user.click(gear);
    await user.click(within(screen.getByRole('dialog', { name: 'Settings' })).getByRole('switch'));
    expect(localStorage.getItem(ANALYTICS_OPT_OUT_KEY)).toBeNull();
  });
});

describe('save toast', () => {
  beforeEach(() => seedLibrary([{ id: '1', name: 'Budget.jsx', code: 'export default () => <p>b</p>;' }]));

  it('opens on every save from the editor, stays, and closes with Run, ×, Esc, Share and Library', async () => {
    mounted = await mountShell();
    const { user } = mounted;
    const save = async () => {
      await user.click(button('Edit canvas code'));
      await user.click(button('Save Changes'));
    };
    await save();
    const toast = screen.getByTestId('save-toast');
    expect(toast).toHaveTextContent('Your app is ready');
    expect(toast).toHaveTextContent('Budget saved to your library.');
    expect(document.activeElement).toBe(toast);
    await act(async () => {
      vi.advanceTimersByTime(60_000);
    });
    expect(screen.getByTestId('save-toast')).toBeInTheDocument();

    await user.click(button('Run', toast));
    expect(screen.queryByTestId('save-toast')).toBeNull();
    await save();
    await user.click(button('Dismiss'));
    expect(screen.queryByTestId('save-toast')).toBeNull();
    await save();
    await user.keyboard('{Escape}');
    expect(screen.queryByTestId('save-toast')).toBeNull();
    await save();
    // Opening the editor again closes it.
    await user.click(button('Edit canvas code'));
    expect(screen.queryByTestId('save-toast')).toBeNull();
    await user.click(button('Save Changes'));
    await user.click(button('Share', screen.getByTestId('save-toast')));
    expect(screen.getByRole('dialog', { name: 'Share your creation' })).toBeInTheDocument();
    expect(screen.queryByTestId('save-toast')).toBeNull();
  });
});

describe('help menu', () => {
  const quietSources = (taken: boolean): DiagnosticSources => ({
    readBuildLog: async () => '',
    renderLog: () => [],
    homeDir: async () => '/home/me',
    userAgent: () => 'UA',
    randomUUID: () => 'abcdef12-0000',
    sendEvent: () => taken,
  });

  it('lists its entries, opens the links and closes on a press outside and on Escape', async () => {
    const shell = installFakeShell({ home: '/home/me' });
    const onViewRenderLog = vi.fn();
    render(<HelpMenu onViewRenderLog={onViewRenderLog} sources={quietSources(false)} />);
    const help = screen.getByTestId('help-button');
    expect(help).toHaveAttribute('aria-expanded', 'false');
    fireEvent.click(help);
    const menu = screen.getByTestId('help-menu');
    expect(menu).toHaveTextContent('ZOQ Apps by zoqapps.com v0.3.9');
    expect(within(menu).getAllByRole('menuitem').map((item) => item.textContent)).toEqual([
      'Product page',
      'Check for updates',
      'Changelog',
      'User manual',
      'Tester guide',
      'Report an issue',
      'View render log',
      'Submit log to diagnose a problem',
    ]);
    fireEvent.click(within(menu).getByRole('menuitem', { name: 'Changelog' }));
    expect(screen.queryByTestId('help-menu')).toBeNull();
    fireEvent.click(help);
    fireEvent.click(screen.getByRole('menuitem', { name: 'Report an issue' }));
    await act(async () => undefined);
    expect(shell.opened).toEqual([`${MAKER_REPOSITORY_URL}/blob/main/CHANGELOG.md`, ISSUE_FORM_URL]);
    fireEvent.click(help);
    fireEvent.click(screen.getByTestId('help-view-render-log'));
    expect(onViewRenderLog).toHaveBeenCalledOnce();
    fireEvent.click(help);
    fireEvent.mouseDown(document.body);
    expect(screen.queryByTestId('help-menu')).toBeNull();
    fireEvent.click(help);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByTestId('help-menu')).toBeNull();
    shell.uninstall();
  });

  it.each([
    ['analytics off: the pre-filled form', false, 'Opened a pre-filled report form.', 1],
    ['analytics take it: sent', true, 'Sent. Reference ABCDEF12.', 0],
  ])('submits, %s; the status stays until the menu opens again', async (_why, taken, status, opened) => {
    const shell = installFakeShell({ home: '/home/me' });
    render(<HelpMenu sources={quietSources(taken)} />);
    fireEvent.click(screen.getByTestId('help-button'));
    fireEvent.click(screen.getByTestId('help-submit-diagnostics'));
    expect(screen.getByTestId('help-submit-diagnostics')).toHaveTextContent('Submitting log...');
    expect(await screen.findByText(status)).toHaveAttribute('data-testid', 'help-diagnostics-status');
    expect(screen.getByTestId('help-submit-diagnostics')).not.toBeDisabled();
    expect(shell.opened.filter((url) => url.startsWith(`${ISSUE_FORM_URL}?title=`))).toHaveLength(opened);
    fireEvent.click(screen.getByTestId('help-button'));
    fireEvent.click(screen.getByTestId('help-button'));
    expect(screen.queryByTestId('help-diagnostics-status')).toBeNull();
    shell.uninstall();
  });

  it('says so when the submission fails', async () => {
    const shell = installFakeShell({ home: '/home/me' });
    render(<HelpMenu sources={{ ...quietSources(false), userAgent: () => { throw new Error('no navigator'); } }} />);
    fireEvent.click(screen.getByTestId('help-button'));
    fireEvent.click(screen.getByTestId('help-submit-diagnostics'));
    expect(await screen.findByTestId('help-diagnostics-status')).toHaveTextContent('Could not submit. Try "Report an issue".');
    expect(console.error).toHaveBeenCalledWith('Diagnostic submission failed', expect.any(Error));
    shell.uninstall();
  });
});
