import { useState } from 'react';
import cn from 'classnames';
import { isAnalyticsEnabled, setAnalyticsOptOut } from '../analytics';
import { FOCUS_RING } from '../ui/focusRing';
import { ModalDialog } from '../ui/ModalDialog';

export interface SettingsDialogProps {
  open: boolean;
  onClose(): void;
}

const TITLE_ID = 'settings-title';

/** The settings: one switch, usage analytics. */
export function SettingsDialog({ open, onClose }: SettingsDialogProps) {
  // Read once, when the page mounts the dialog: the switch then follows the user's own clicks.
  const [analytics, setAnalytics] = useState(isAnalyticsEnabled);
  const toggle = () => {
    const next = !analytics;
    setAnalytics(next);
    void setAnalyticsOptOut(!next);
  };
  return (
    <ModalDialog open={open} onClose={onClose} titleId={TITLE_ID} panelClassName="max-w-[448px] p-6" testId="settings-dialog">
      <div className="flex items-center justify-between">
        <h2 id={TITLE_ID} className="text-lg font-semibold text-ink">
          Settings
        </h2>
        <button type="button" aria-label="Close settings" onClick={onClose} className={cn('rounded-md px-2 text-xl leading-none text-ink-soft hover:bg-surface-low', FOCUS_RING)}>
          ×
        </button>
      </div>
      <section className="mt-4 rounded-xl border border-edge bg-white p-4">
        <div className="flex items-center justify-between gap-4">
          <h3 className="text-sm font-semibold text-ink">Usage analytics</h3>
          <button
            type="button"
            role="switch"
            aria-checked={analytics}
            aria-label="Usage analytics"
            onClick={toggle}
            className={cn(
              'min-w-12 rounded-full border px-3 py-1 text-xs font-semibold',
              analytics ? 'border-teal/40 text-teal-ink' : 'border-edge text-pencil',
              FOCUS_RING,
            )}
          >
            {analytics ? 'On' : 'Off'}
          </button>
        </div>
        <p className="mt-2 text-sm text-ink-soft">
          Anonymous product usage only: no personal data, no IP, no ads, no session recording. Turn it off any time.
        </p>
      </section>
    </ModalDialog>
  );
}
