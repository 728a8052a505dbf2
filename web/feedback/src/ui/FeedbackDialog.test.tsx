import { configure, act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { FeedbackConfig } from '../config';
import type { FeedbackAdapter, FeedbackEvent, FeedbackNotification } from '../records';
import { FeedbackProvider } from '../provider/FeedbackProvider';
import { FeedbackButton } from './FeedbackButton';
import { FeedbackDialog } from './FeedbackDialog';

// Real sockets and renders: generous limits, so a loaded machine slows these tests without failing them.
vi.setConfig({ testTimeout: 20_000 });
configure({ asyncUtilTimeout: 5000 });


const capturePage = vi.hoisted(() => vi.fn(async () => 'data:image/jpeg;base64,AAAA'));
vi.mock('./screenshot', async (original) => ({ ...(await original<typeof import('./screenshot')>()), capturePage }));

function mount(config: Partial<FeedbackConfig> = {}, adapter: FeedbackAdapter = { submit: vi.fn(async () => ({ success: true, id: 'r' })) }) {
  render(
    <FeedbackProvider config={{ adapter, projectId: 'quillo-desk', themeColor: '#ae3027', ...config }}>
      <main>
        <button id="save" className="btn primary">Save changes</button>
      </main>
      <FeedbackButton />
      <FeedbackDialog />
    </FeedbackProvider>,
  );
  return adapter;
}

const open = () => fireEvent.click(screen.getByRole('button', { name: /^Send feedback/ }));
const dialog = () => screen.getByRole('dialog');
const file = (name: string, type: string, size: number) => new File([new Uint8Array(size)], name, { type });

// jsdom has no layout: the primitives' size observers get a stand-in that never reports.
class NoResizeObserver {
  observe() {}
  unobserve() {}
  disconnect() {}
}
vi.stubGlobal('ResizeObserver', NoResizeObserver);

beforeEach(() => {
  capturePage.mockClear();
  window.sessionStorage.clear();
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('the dialog', () => {
  it('opens on the Feedback tab with both detail switches on and takes a screenshot by itself', async () => {
    mount();
    open();
    expect(within(dialog()).getByRole('tab', { name: 'Feedback' }).getAttribute('data-state')).toBe('active');
    expect(screen.getByRole('switch', { name: /Technical details/ }).getAttribute('aria-checked')).toBe('true');
    expect(screen.getByRole('switch', { name: /Recent steps/ }).getAttribute('aria-checked')).toBe('true');
    expect(screen.getByRole('switch', { name: /Your email/ }).getAttribute('aria-checked')).toBe('false');
    await screen.findByAltText('Screenshot 1');
    expect(capturePage).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole('button', { name: 'Retake' }));
    await screen.findByAltText('Screenshot 2');
  });

  it('clears title and details when switching from Feature to Bug, and shows the bug questions', async () => {
    mount({ autoScreenshot: false });
    open();
    fireEvent.mouseDown(screen.getByRole('tab', { name: 'Feature' }));
    expect(screen.getByLabelText('What would you like?')).toBeTruthy();
    fireEvent.change(screen.getByLabelText('What would you like?'), { target: { value: 'Dark mode please' } });
    fireEvent.mouseDown(screen.getByRole('tab', { name: 'Bug' }));
    expect((screen.getByLabelText('What went wrong?') as HTMLInputElement).value).toBe('');
    expect(screen.getByRole('group', { name: 'Severity' })).toBeTruthy();
    expect(screen.getByRole('group', { name: 'How bad is it?' })).toBeTruthy();
    expect(screen.queryByLabelText('Category')).toBeNull();
    expect(capturePage).not.toHaveBeenCalled();
  });

  it('keeps Send disabled for a title of spaces', () => {
    mount({ autoScreenshot: false });
    open();
    fireEvent.change(screen.getByLabelText('Title'), { target: { value: '   ' } });
    expect((screen.getByRole('button', { name: 'Send' }) as HTMLButtonElement).disabled).toBe(true);
  });

  it.each([
    ['a 6 MB PNG', file('big.png', 'image/png', 6 * 1024 * 1024), 'File too large. Maximum size is 5MB.'],
    ['a PDF', file('a.pdf', 'application/pdf', 10), 'Only image files are allowed (PNG, JPG, GIF, WebP).'],
    ['an SVG', file('a.svg', 'image/svg+xml', 10), 'Only image files are allowed (PNG, JPG, GIF, WebP).'],
  ])('refuses %s', async (_name, chosen, message) => {
    mount({ autoScreenshot: false });
    open();
    fireEvent.change(document.getElementById('cvf-file-upload')!, { target: { files: [chosen] } });
    expect((await screen.findByRole('alert')).textContent).toBe(message);
    expect(screen.queryByAltText('Screenshot 1')).toBeNull();
  });

  it('takes a pasted image and refuses the eleventh', async () => {
    mount({ autoScreenshot: false });
    open();
    for (let i = 0; i < 11; i++) {
      fireEvent.paste(dialog(), { clipboardData: { files: [file(`p${i}.png`, 'image/png', 10)] } });
      if (i < 10) await screen.findByAltText(`Screenshot ${i + 1}`);
    }
    expect((await screen.findByRole('alert')).textContent).toBe('At most 10 screenshots can be added.');
  });

  it('sends the picked element, then forgets it on the next opening', async () => {
    const sent: FeedbackEvent[] = [];
    mount({ autoScreenshot: false }, { submit: vi.fn(async (e: FeedbackEvent) => (sent.push(e), { success: false, error: 'down' })) });
    open();
    fireEvent.click(screen.getByRole('button', { name: 'Highlight' }));
    expect(document.getElementById('corvel-highlight-helper')).toBeTruthy();
    const target = document.getElementById('save')!;
    const pageClick = vi.fn();
    target.addEventListener('click', pageClick);
    fireEvent.click(target);
    expect(pageClick).not.toHaveBeenCalled();
    expect(screen.getByRole('button', { name: 'Element Picked' })).toBeTruthy();
    expect(screen.getByText('button#save.btn.primary')).toBeTruthy();
    fireEvent.change(screen.getByLabelText('Title'), { target: { value: 'Save is broken' } });
    fireEvent.click(screen.getByRole('button', { name: 'Send' }));
    expect((await screen.findByRole('alert')).textContent).toBe('down');
    expect(sent[0].highlighted_element).toMatchObject({ selector: 'button#save.btn.primary', tag_name: 'BUTTON', text: 'Save changes' });
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    open();
    expect(screen.getByRole('button', { name: 'Highlight' })).toBeTruthy();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('shows the limit screen instead of the form', async () => {
    mount({}, { submit: vi.fn(), getPlanStatus: async () => ({ can_submit: false, tickets_used: 50, tickets_limit: 50, plan: 'free', message: 'Quota used' }) });
    open();
    await screen.findByText('Feedback limit reached');
    expect(screen.getByText('Quota used')).toBeTruthy();
    expect(screen.getByText('50 / 50 tickets used this month')).toBeTruthy();
    expect(screen.queryByRole('tab')).toBeNull();
  });

  it('closes on Escape and on the close button', async () => {
    mount({ autoScreenshot: false });
    open();
    fireEvent.keyDown(dialog(), { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    open();
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  });
});

describe('notifications', () => {
  const notification = (i: number, read = false): FeedbackNotification => ({
    id: `n${i}`, feedback_id: 'f', type: i % 2 ? 'changelog' : 'resolved', title: `Update ${i}`, message: null, read, created_at: '2026-12-01T00:00:00Z',
  });

  it('are off without a user: nothing is fetched and no badge shows', () => {
    const getNotifications = vi.fn();
    mount({}, { submit: vi.fn(), getNotifications, subscribeToNotifications: vi.fn(() => () => undefined) });
    expect(getNotifications).not.toHaveBeenCalled();
    expect(screen.getByRole('button', { name: 'Send feedback' })).toBeTruthy();
  });

  it('show the unread count, "99+" above 99, and mark one and all read', async () => {
    vi.spyOn(console, 'info').mockImplementation(() => undefined);
    let list = Array.from({ length: 120 }, (_, i) => notification(i));
    const markNotificationRead = vi.fn(async () => undefined);
    const markAllNotificationsRead = vi.fn(async () => undefined);
    let onChange: () => void = () => undefined;
    mount(
      { userId: 'u1' },
      {
        submit: vi.fn(),
        getNotifications: vi.fn(async () => ({ data: list, unread_count: list.length })),
        markNotificationRead,
        markAllNotificationsRead,
        subscribeToNotifications: (_p, _u, change) => ((onChange = change), () => undefined),
      },
    );
    const badge = await screen.findByRole('button', { name: '120 unread updates — click to view' });
    expect(badge.textContent).toBe('99+');
    list = list.slice(0, 2);
    act(() => onChange());
    const smaller = await screen.findByRole('button', { name: '2 unread updates — click to view' });
    fireEvent.click(smaller);
    await screen.findByText('Updates (2 new)');
    fireEvent.click(screen.getByRole('button', { name: /Update 0/ }));
    expect(markNotificationRead).toHaveBeenCalledWith('n0');
    await screen.findByText('Updates (1 new)');
    fireEvent.click(screen.getByRole('button', { name: 'Mark all read' }));
    expect(markAllNotificationsRead).toHaveBeenCalledWith('quillo-desk', 'u1');
    await screen.findByText('Updates (0 new)');
  });
});
