import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FOCUS_RING } from '../ui/focusRing';
import { appendLoadLog, clearLoadLog } from './loadLog';
import { LoadLogDialog } from './LoadLogDialog';
import type { LoadLogReport } from './normalise';
import { sourceLabel } from './sourceLabel';

function add(overrides: Record<string, unknown> = {}) {
  return appendLoadLog({ project: 'Sales', file: 'dash.jsx', kind: 'component', dependencies: [], status: 'rendered', error: null, ...overrides } as LoadLogReport);
}

beforeEach(() => {
  vi.spyOn(console, 'info').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  clearLoadLog();
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('LoadLogDialog', () => {
  it('renders nothing while closed', () => {
    add();
    const { container } = render(<LoadLogDialog open={false} onClose={() => {}} />);
    expect(container.innerHTML).toBe('');
  });

  it('shows the empty text with no entries, labelled and focused', () => {
    render(<LoadLogDialog open onClose={() => {}} />);
    const dialog = screen.getByTestId('load-log-dialog');
    expect(dialog.getAttribute('role')).toBe('dialog');
    expect(dialog.getAttribute('aria-modal')).toBe('true');
    expect(screen.getByRole('dialog', { name: 'Render log' })).toBe(dialog);
    expect(dialog.className).toContain(FOCUS_RING);
    expect(document.activeElement).toBe(dialog);
    expect(screen.getByText('What each canvas loaded, and any dependency that failed to load.')).toBeTruthy();
    expect(screen.getByTestId('load-log-empty').textContent).toBe('No renders logged yet. Open or paste a canvas to see what it loads.');
  });

  it('shows entries newest first with their state, error and dependency rows', () => {
    add({ project: 'Old', file: 'a.html', kind: 'html', ts: 'not a time' });
    add({
      project: 'Shop',
      file: 'cart.jsx',
      ts: '2026-12-15T10:00:00.000Z',
      dependencies: [
        { name: 'react', source: 'runtime', status: 'loaded', error: null },
        { name: 'left-pad', source: 'cdn:esm.sh', status: 'failed', error: 'Unable to load external dependency "left-pad".' },
        { name: '@/components/ui/button', source: 'shadcn-shim', status: 'loaded', error: null },
      ],
    });
    add({ project: 'Broken', file: 'b.jsx', status: 'error', error: 'Unable to transpile the component source.' });
    render(<LoadLogDialog open onClose={() => {}} />);

    const entries = screen.getAllByTestId('load-log-entry');
    expect(entries.map((e) => e.getAttribute('data-entry-status'))).toEqual(['error', 'error', 'ok']);
    expect(entries[0].textContent).toContain('Broken / b.jsx');
    expect(within(entries[0]).getByText('Unable to transpile the component source.')).toBeTruthy();
    expect(within(entries[0]).getByText('failed')).toBeTruthy();

    // Rendered, but a dependency failed: shown as failed.
    const deps = within(entries[1]).getAllByTestId('load-log-dep');
    expect(deps.map((d) => [d.getAttribute('data-dep-name'), d.getAttribute('data-dep-status')])).toEqual([
      ['react', 'loaded'],
      ['left-pad', 'failed'],
      ['@/components/ui/button', 'loaded'],
    ]);
    expect(deps[1].textContent).toContain('esm.sh');
    expect(deps[1].textContent).not.toContain('cdn:');
    expect(deps[2].textContent).toContain('shadcn shim');
    expect(entries[1].textContent).toContain(`component · ${new Date('2026-12-15T10:00:00.000Z').toLocaleString()}`);

    expect(entries[2].textContent).toContain('html · not a time');
    expect(within(entries[2]).getByText('ok')).toBeTruthy();
    expect(within(entries[2]).queryAllByTestId('load-log-dep')).toHaveLength(0);
  });

  it('shows renders that arrive while open, and clearing shows the empty text at once', async () => {
    render(<LoadLogDialog open onClose={() => {}} />);
    act(() => {
      add();
    });
    expect(screen.getAllByTestId('load-log-entry')).toHaveLength(1);
    await userEvent.click(screen.getByTestId('load-log-clear'));
    expect(screen.getByTestId('load-log-empty')).toBeTruthy();
  });

  it('reloads the list when opened again', () => {
    const { rerender } = render(<LoadLogDialog open onClose={() => {}} />);
    rerender(<LoadLogDialog open={false} onClose={() => {}} />);
    add();
    rerender(<LoadLogDialog open onClose={() => {}} />);
    expect(screen.getAllByTestId('load-log-entry')).toHaveLength(1);
  });

  it.each([
    ['Escape', (dialog: HTMLElement) => fireEvent.keyDown(dialog, { key: 'Escape' })],
    ['the Close button', () => fireEvent.click(screen.getByTestId('load-log-close'))],
    ['a press on the backdrop', (dialog: HTMLElement) => fireEvent.mouseDown(dialog.parentElement!)],
  ])('closes on %s', (_why, act) => {
    const onClose = vi.fn();
    render(<LoadLogDialog open onClose={onClose} />);
    act(screen.getByTestId('load-log-dialog'));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('does not close on a press inside the dialog, nor listen for Escape once closed', () => {
    const onClose = vi.fn();
    const { rerender } = render(<LoadLogDialog open onClose={onClose} />);
    fireEvent.mouseDown(screen.getByTestId('load-log-dialog'));
    fireEvent.mouseDown(screen.getByText('Render log'));
    rerender(<LoadLogDialog open={false} onClose={onClose} />);
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(onClose).not.toHaveBeenCalled();
  });

  it('carries the focus ring on both buttons', () => {
    render(<LoadLogDialog open onClose={() => {}} />);
    for (const id of ['load-log-clear', 'load-log-close']) expect(screen.getByTestId(id).className).toContain(FOCUS_RING);
  });
});

describe('sourceLabel', () => {
  it.each([
    ['vendor', 'vendored'],
    ['runtime', 'runtime'],
    ['shadcn-shim', 'shadcn shim'],
    ['cn-shim', 'cn shim'],
    ['cdn:esm.sh', 'esm.sh'],
    ['cdn:other.example', 'cdn:other.example'],
    ['unknown', 'unknown'],
    ['toString', 'toString'],
  ])('%s -> %s', (source, label) => {
    expect(sourceLabel(source, 'cdn:esm.sh')).toBe(label);
  });
});
