import { useEffect, useRef } from 'react';
import { trackEvent } from '../analytics/analytics';
import { actionForKey, runPageAction, type PageActionContext, type PageActionHandlers } from './pageActions';

/**
 * The window-wide keys of the page actions: a key that is an enabled action's shortcut runs it
 * instead of the page's default for that key.
 */
export function usePageShortcuts(context: PageActionContext, handlers: PageActionHandlers): void {
  const latest = useRef({ context, handlers });
  latest.current = { context, handlers };
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const { context: now, handlers: on } = latest.current;
      const action = actionForKey(event, now);
      if (!action) return;
      event.preventDefault();
      runPageAction(action, 'shortcut', now, on, trackEvent);
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);
}
