// Shared set-up of the workspace component tests: the page shell over the in-memory shell,
// with the canvas frame replaced by a stand-in that shows the code it was given.
import { act, render, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { expect, vi } from 'vitest';
import './matchers';
import { ANALYTICS_NOTICE_KEY } from '../analytics';
import { CANVAS_LIST_KEY } from '../library/canvasStorage';
import { ONBOARDING_SEEN_KEY } from '../settings/onboardingChoices';
import { installFakeShell, type FakeShell } from '../testing/fakeShell';
import { WorkspaceShell } from './WorkspaceShell';

export interface SeedCanvas {
  id: string;
  name: string;
  code?: string;
  categoryId?: string | null;
}

export function seedLibrary(canvases: SeedCanvas[]): void {
  localStorage.setItem(
    CANVAS_LIST_KEY,
    JSON.stringify(canvases.map((c) => ({ code: 'export default () => null;', categoryId: null, source: 'paste', ...c }))),
  );
}

/** A returning user: the first-run welcome and the analytics notice were seen before. */
export function markWelcomeSeen(): void {
  localStorage.setItem(ONBOARDING_SEEN_KEY, '1');
  localStorage.setItem(ANALYTICS_NOTICE_KEY, '1');
}

export async function mountShell({ firstRun = false } = {}): Promise<{ shell: FakeShell; user: ReturnType<typeof userEvent.setup>; unmount(): void }> {
  if (!firstRun) markWelcomeSeen();
  const shell = installFakeShell({ home: '/home/me' });
  const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime.bind(vi) });
  const view = render(<WorkspaceShell />);
  await waitFor(() => expect(shell.listenerCount('open-file')).toBe(1));
  await act(async () => {
    await new Promise((r) => setTimeout(r, 10));
  });
  return {
    shell,
    user,
    unmount: () => {
      view.unmount();
      shell.uninstall();
    },
  };
}
