import { useState } from 'react';
import cn from 'classnames';
import { PRIVACY_URL } from '@quillo/common/settings';
import { dismissAnalyticsNotice, isAnalyticsNoticeDismissed } from '../analytics';
import { openExternal } from '../platform/platform';
import { FOCUS_RING } from '../ui/focusRing';

/** The one-time note that usage analytics exist; "Got it" keeps it away for good. */
export function TelemetryNotice() {
  const [shown, setShown] = useState(() => !isAnalyticsNoticeDismissed());
  if (!shown) return null;
  return (
    <div
      role="status"
      data-testid="telemetry-notice"
      className="fixed bottom-4 left-1/2 z-[60] flex w-[calc(100%-32px)] max-w-[448px] -translate-x-1/2 items-center gap-3 rounded-xl border border-edge bg-white p-3 text-sm text-ink-soft shadow-popover"
    >
      <p className="min-w-0 flex-1">
        ZOQ Apps includes <span className="font-medium">anonymous usage analytics</span> to help improve the product. No personal data, no ads, no
        tracking.{' '}
        <button
          type="button"
          className={cn('underline', FOCUS_RING)}
          onClick={() => openExternal(PRIVACY_URL).catch((error: unknown) => console.error('Failed to open privacy page:', error))}
        >
          Privacy
        </button>
      </p>
      <button
        type="button"
        className={cn('shrink-0 rounded-lg bg-primary px-3 py-1.5 font-semibold text-white hover:bg-primary-hover', FOCUS_RING)}
        onClick={() => {
          dismissAnalyticsNotice();
          setShown(false);
        }}
      >
        Got it
      </button>
    </div>
  );
}
