import { useEffect, useRef, type ReactNode } from 'react';
import cn from 'classnames';
import { FOCUS_RING } from './focusRing';

export interface ModalDialogProps {
  open: boolean;
  /** Absent for a dialog that only its own buttons end: Escape and the backdrop do nothing. */
  onClose?: () => void;
  /** The backdrop's ink; 30 % unless given. */
  backdropClassName?: string;
  /** Id of the element holding the dialog's title. */
  titleId: string;
  /** Width and padding of the panel. */
  panelClassName: string;
  children: ReactNode;
  testId?: string;
}

/**
 * A modal dialog over the whole window: Escape (taken from the page) and a press on the backdrop
 * itself close it; the panel takes the keyboard focus when it opens.
 */
export function ModalDialog({ open, onClose, backdropClassName = 'bg-ink/30', titleId, panelClassName, children, testId }: ModalDialogProps) {
  const panel = useRef<HTMLDivElement>(null);
  const onCloseRef = useRef(onClose);
  onCloseRef.current = onClose;

  useEffect(() => {
    if (!open) return undefined;
    panel.current?.focus();
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || !onCloseRef.current) return;
      event.preventDefault();
      onCloseRef.current();
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, [open]);

  if (!open) return null;
  return (
    <div
      className={cn('fixed inset-0 z-50 flex items-center justify-center p-6', backdropClassName)}
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose?.();
      }}
    >
      <div
        ref={panel}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
        data-testid={testId}
        className={cn('w-full rounded-2xl bg-surface shadow-popover', FOCUS_RING, panelClassName)}
      >
        {children}
      </div>
    </div>
  );
}
