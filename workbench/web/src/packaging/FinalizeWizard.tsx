/** The finalize wizard: a full-window dialog that names the app, picks its icon and builds it. */
import cn from 'classnames';
import { useEffect, useId, useRef, useState } from 'react';
import { MAKER_WEB_ADDRESS } from '@quillo/common/settings';
import type { CanvasRecord } from '../library/canvasRecord';
import { FOCUS_RING } from '../ui/focusRing';
import type { ValidationResult } from './packagingSettings';
import { fieldText } from './packagingView';

export const WIZARD_GLYPHS = ['\u2726', '\u25C6', '\u25A3', '\u25F4', '\u270E', '\u2665'] as const;
export const WIZARD_ACCENTS = { coral: '#ae3027', teal: '#006b55', sky: '#1e466d', rose: '#8a1c47' } as const;
type AccentKey = keyof typeof WIZARD_ACCENTS;

export interface FinalizeWizardProps {
  open: boolean;
  canvas: CanvasRecord | null;
  validation: ValidationResult;
  desktop: boolean;
  building: boolean;
  iconBasename: string | null;
  onAppNameChange(name: string): void;
  onChooseIcon(): void;
  onCreate(): void;
  onClose(): void;
}

export function FinalizeWizard(props: FinalizeWizardProps) {
  if (!props.open || !props.canvas) return null;
  return <WizardDialog {...props} canvas={props.canvas} />;
}

function WizardDialog({ canvas, validation, building, iconBasename, onAppNameChange, onChooseIcon, onCreate, onClose }: FinalizeWizardProps & { canvas: CanvasRecord }) {
  const id = useId();
  const dialog = useRef<HTMLDivElement>(null);
  const [accent, setAccent] = useState<AccentKey>('coral');
  const [glyph, setGlyph] = useState(0);
  const appName = fieldText(canvas.packaging?.appName);
  const colour = WIZARD_ACCENTS[accent];

  useEffect(() => {
    dialog.current?.focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onClose]);

  return (
    <div
      ref={dialog}
      role="dialog"
      aria-modal="true"
      aria-labelledby={`${id}-title`}
      data-testid="finalize-wizard"
      tabIndex={-1}
      className="fixed inset-0 z-50 flex flex-col bg-surface text-ink focus:outline-none"
    >
      <header className="flex h-12 shrink-0 items-center justify-between border-b border-edge px-5">
        <span className="text-xs text-ink-soft">ZOQ Apps by {MAKER_WEB_ADDRESS}</span>
        <button type="button" data-testid="finalize-cancel" onClick={onClose} className={cn('rounded-md px-2 py-1 text-sm text-ink-soft hover:text-primary', FOCUS_RING)}>
          Cancel
        </button>
      </header>
      <div className="flex min-h-0 flex-1 flex-wrap gap-10 overflow-auto p-10">
        <div className="w-full max-w-md space-y-6">
          <div>
            <h1 id={`${id}-title`} data-testid="finalize-title" className="text-2xl font-semibold">
              Finalize your app
            </h1>
            <p className="mt-2 text-sm text-ink-soft">Turn this canvas into a standalone desktop app. Personalize its identity below.</p>
          </div>
          <div>
            <label htmlFor={`${id}-name`} className="block text-sm font-semibold">
              App name
            </label>
            <input
              id={`${id}-name`}
              data-testid="finalize-app-name"
              value={appName}
              onChange={(e) => onAppNameChange(e.target.value)}
              className={cn('mt-1 w-full rounded-md border border-edge bg-white px-3 py-2 text-sm', FOCUS_RING)}
            />
          </div>
          <div>
            <span className="block text-sm font-semibold">App icon</span>
            <div className="mt-2 flex flex-wrap gap-2">
              {WIZARD_GLYPHS.map((g, i) => (
                <button
                  key={g}
                  type="button"
                  data-testid={`finalize-icon-${i}`}
                  aria-label={`Icon option ${i + 1}`}
                  aria-pressed={glyph === i}
                  onClick={() => setGlyph(i)}
                  style={glyph === i ? { borderColor: colour, color: colour } : undefined}
                  className={cn('h-10 w-10 rounded-lg border border-edge bg-white text-lg', FOCUS_RING)}
                >
                  {g}
                </button>
              ))}
              <button
                type="button"
                data-testid="finalize-choose-icon"
                title="Choose a custom PNG"
                onClick={onChooseIcon}
                className={cn('h-10 w-10 rounded-lg border border-dashed border-pencil bg-white text-lg text-ink-soft', FOCUS_RING)}
              >
                {'\u2191'}
              </button>
            </div>
            {iconBasename && (
              <p data-testid="finalize-icon-path" className="mt-1 font-mono text-xs text-pencil">
                {iconBasename}
              </p>
            )}
          </div>
          <div>
            <span id={`${id}-accent`} className="block text-sm font-semibold">
              Accent colour
            </span>
            <div role="group" aria-labelledby={`${id}-accent`} className="mt-2 flex gap-2">
              {(Object.keys(WIZARD_ACCENTS) as AccentKey[]).map((key) => (
                <button
                  key={key}
                  type="button"
                  data-testid={`finalize-accent-${key}`}
                  aria-label={`Accent ${key}`}
                  aria-pressed={accent === key}
                  onClick={() => setAccent(key)}
                  style={{ backgroundColor: WIZARD_ACCENTS[key] }}
                  className={cn('h-7 w-7 rounded-full', accent === key && 'ring-2 ring-ink ring-offset-2', FOCUS_RING)}
                />
              ))}
            </div>
          </div>
          <div>
            <button
              type="button"
              data-testid="finalize-create"
              disabled={!validation.valid || building}
              onClick={onCreate}
              className={cn('rounded-md bg-primary px-5 py-2.5 text-sm font-semibold text-white hover:bg-primary-hover disabled:opacity-50', FOCUS_RING)}
            >
              {building ? 'Creating…' : 'Create my app'}
            </button>
            {!validation.valid && (
              <ul data-testid="finalize-errors" className="mt-2 list-disc pl-5 text-xs text-error">
                {validation.errors.map((message) => (
                  <li key={message}>{message}</li>
                ))}
              </ul>
            )}
          </div>
        </div>
        <div className="w-full max-w-sm">
          <p className="text-sm font-semibold text-ink-soft">Your app preview</p>
          <div data-testid="finalize-preview" className="mt-3 overflow-hidden rounded-xl border border-edge bg-white shadow-popover">
            <div className="flex gap-1.5 border-b border-edge px-3 py-2" aria-hidden="true">
              <span className="h-2.5 w-2.5 rounded-full bg-edge" />
              <span className="h-2.5 w-2.5 rounded-full bg-edge" />
              <span className="h-2.5 w-2.5 rounded-full bg-edge" />
            </div>
            <div className="flex flex-col items-center gap-3 px-6 py-10">
              <span className="flex h-16 w-16 items-center justify-center rounded-2xl text-3xl text-white" style={{ backgroundColor: colour }} aria-hidden="true">
                {WIZARD_GLYPHS[glyph]}
              </span>
              <span data-testid="finalize-preview-name" className="text-lg font-semibold">
                {appName === '' ? 'Your App' : appName}
              </span>
              <span className="text-xs text-pencil">Standalone desktop app</span>
            </div>
          </div>
        </div>
      </div>
    </div>
  );
}
