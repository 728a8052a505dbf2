import * as Switch from '@radix-ui/react-switch';
import { useId, type ReactNode } from 'react';

interface Props {
  label: string;
  hint?: string;
  checked: boolean;
  onCheckedChange(checked: boolean): void;
  disabled?: boolean;
  children?: ReactNode;
}

export function SwitchRow({ label, hint, checked, onCheckedChange, disabled, children }: Props) {
  const id = useId();
  return (
    <div className="cvf-field">
      <div className="cvf-switch-row">
        <label htmlFor={id} className="cvf-label">
          {label}
          {hint ? <span className="cvf-muted"> ({hint})</span> : null}
        </label>
        <Switch.Root id={id} className="cvf-switch" checked={checked} onCheckedChange={onCheckedChange} disabled={disabled}>
          <Switch.Thumb className="cvf-switch-thumb" />
        </Switch.Root>
      </div>
      {children}
    </div>
  );
}
