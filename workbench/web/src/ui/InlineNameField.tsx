import { useRef } from 'react';
import cn from 'classnames';
import { FOCUS_RING } from './focusRing';

export interface InlineNameFieldProps {
  initial: string;
  label: string;
  placeholder?: string;
  className: string;
  /** The typed text on Enter or when the field loses focus; null on Esc. Called once. */
  onEnd(value: string | null): void;
  /** Each change of the text, for a caller that keeps it across a remount. */
  onChange?(value: string): void;
}

/** A name typed in place (a canvas, a category, a new category): focused at once, ended once. */
export function InlineNameField({ initial, label, placeholder, className, onEnd, onChange }: InlineNameFieldProps) {
  const ended = useRef(false);
  const end = (value: string | null) => {
    if (ended.current) return;
    ended.current = true;
    onEnd(value);
  };
  return (
    <input
      autoFocus
      defaultValue={initial}
      placeholder={placeholder}
      aria-label={label}
      onChange={onChange ? (event) => onChange(event.target.value) : undefined}
      // Inside a clickable row, a click in the field is the field's own.
      onClick={(event) => event.stopPropagation()}
      onKeyDown={(event) => {
        if (event.key === 'Enter') {
          event.preventDefault();
          end(event.currentTarget.value);
        } else if (event.key === 'Escape') {
          event.preventDefault();
          end(null);
        }
      }}
      onBlur={(event) => end(event.currentTarget.value)}
      className={cn(className, FOCUS_RING)}
    />
  );
}
