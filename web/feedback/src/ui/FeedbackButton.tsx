import * as Tooltip from '@radix-ui/react-tooltip';
import { useFeedback } from '../provider/useFeedback';
import { SpeechBubbleIcon } from './icons';
import { WIDGET_ROOT_ID } from './screenshot';

type Position = 'bottom-right' | 'bottom-left' | 'top-right' | 'top-left';

interface Props {
  position?: Position;
  label?: string;
  showTooltip?: boolean;
  className?: string;
}

const plural = (n: number, word: string) => `${n} ${word}${n > 1 ? 's' : ''}`;

export function FeedbackButton({ position = 'bottom-right', label = 'Feedback', showTooltip = true, className = '' }: Props) {
  const { openFeedback, unreadCount, setShowNotifications } = useFeedback();
  const name = unreadCount > 0 ? `Send feedback (${plural(unreadCount, 'update')})` : 'Send feedback';
  const button = (
    <button type="button" className={`cvf-fab cvf-fab-${position} ${className}`.trim()} aria-label={name} onClick={() => openFeedback()}>
      <SpeechBubbleIcon />
      <span>{label}</span>
      {unreadCount > 0 && (
        <span
          role="button"
          tabIndex={0}
          className="cvf-badge"
          aria-label={`${plural(unreadCount, 'unread update')} — click to view`}
          onClick={(event) => {
            event.stopPropagation();
            openFeedback();
            setShowNotifications(true);
          }}
          onKeyDown={(event) => {
            if (event.key !== 'Enter' && event.key !== ' ') return;
            event.preventDefault();
            event.stopPropagation();
            openFeedback();
            setShowNotifications(true);
          }}
        >
          {unreadCount > 99 ? '99+' : unreadCount}
        </span>
      )}
    </button>
  );
  return (
    <div id={WIDGET_ROOT_ID} className="cvf-root" data-corvel-feedback="true">
      {showTooltip ? (
        <Tooltip.Provider delayDuration={300}>
          <Tooltip.Root>
            <Tooltip.Trigger asChild>{button}</Tooltip.Trigger>
            <Tooltip.Portal>
              <Tooltip.Content className="cvf-tooltip" side={position.startsWith('bottom') ? 'top' : 'bottom'} sideOffset={8} data-html2canvas-ignore="true">
                Send feedback or report a bug
                <Tooltip.Arrow className="cvf-tooltip-arrow" />
              </Tooltip.Content>
            </Tooltip.Portal>
          </Tooltip.Root>
        </Tooltip.Provider>
      ) : (
        button
      )}
    </div>
  );
}
