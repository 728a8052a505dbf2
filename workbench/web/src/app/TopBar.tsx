import { Fragment, type ReactNode } from 'react';
import cn from 'classnames';
import { MAKER_WEB_ADDRESS } from '@quillo/common/settings';
import { trackEvent } from '../analytics/analytics';
import logoUrl from '../assets/logo.svg';
import { FOCUS_RING } from '../ui/focusRing';
import { PAGE_ACTIONS, runPageAction, type PageAction, type PageActionContext, type PageActionHandlers, type PageActionId } from './pageActions';
import { ExportPdfIcon, ExportPngIcon, PrintIcon, SettingsIcon, ShareIcon } from './TopBarIcons';

export interface TopBarProps {
  context: PageActionContext;
  handlers: PageActionHandlers;
  /** The help menu, last in the bar. */
  helpMenu?: ReactNode;
}

const DISABLED = 'disabled:cursor-not-allowed disabled:opacity-40';
const PRIMARY = 'bg-primary text-white font-semibold enabled:hover:bg-primary-hover';
const QUIET = 'border border-edge font-medium text-ink-soft enabled:hover:bg-surface-low';
/** The one filled button of the bar; the others are outlined. */
const PRIMARY_ACTION: PageActionId = 'load';

const TOP_BAR_ACTIONS = PAGE_ACTIONS.filter((action) => action.placement.includes('topBar'));
const FIRST_ICON_ACTION = TOP_BAR_ACTIONS.find((action) => action.icon)?.id;

const ICONS: Partial<Record<PageActionId, () => JSX.Element>> = {
  share: () => <ShareIcon size={16} />,
  print: () => <PrintIcon size={16} />,
  exportPng: () => <ExportPngIcon size={16} />,
  exportPdf: () => <ExportPdfIcon />,
  settings: () => <SettingsIcon size={18} />,
};
const ICON_BUTTON = 'flex h-8 w-8 items-center justify-center rounded-lg text-ink-soft enabled:hover:text-primary';

function buttonContent(action: PageAction) {
  const Icon = action.icon ? ICONS[action.id] : undefined;
  return Icon ? <Icon /> : action.label;
}

export function TopBar({ context, handlers, helpMenu }: TopBarProps) {
  return (
    <nav aria-label="App actions" className="flex h-12 shrink-0 items-center justify-between gap-3 border-b border-edge bg-surface-container px-4">
      <div className="flex min-w-0 items-center gap-2">
        <img src={logoUrl} alt="" width={20} height={20} className="h-5 w-5 shrink-0" />
        <span className="truncate text-sm font-semibold text-ink">ZOQ Apps by {MAKER_WEB_ADDRESS}</span>
      </div>
      <div className="flex shrink-0 items-center gap-2">
        {TOP_BAR_ACTIONS.map((action) => (
          <Fragment key={action.id}>
            {action.id === FIRST_ICON_ACTION && <span aria-hidden="true" className="mx-1 h-5 w-px bg-edge" />}
            <button
              type="button"
              aria-label={action.ariaLabel ?? (action.icon ? action.label : undefined)}
              title={action.title}
              aria-keyshortcuts={action.shortcut ? action.shortcut.text.replace('Ctrl', 'Control') : undefined}
              disabled={!action.enabled(context)}
              onClick={() => runPageAction(action, 'button', context, handlers, trackEvent)}
              className={cn(
                'transition-colors',
                action.icon ? ICON_BUTTON : ['h-8 rounded-lg px-3 text-sm', action.id === PRIMARY_ACTION ? PRIMARY : QUIET],
                DISABLED,
                FOCUS_RING,
              )}
            >
              {buttonContent(action)}
            </button>
          </Fragment>
        ))}
        {helpMenu}
      </div>
    </nav>
  );
}
