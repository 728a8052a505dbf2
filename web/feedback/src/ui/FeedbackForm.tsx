import * as Tabs from '@radix-ui/react-tabs';
import { useRef, type Dispatch, type SetStateAction } from 'react';
import type { FeedbackFormState, HighlightedElement } from '../provider/submission';
import { MAX_DESCRIPTION_LENGTH, MAX_TITLE_LENGTH } from '../provider/submission';
import type { FeedbackCategory, FeedbackType, Impact, Severity } from '../records';
import { useFeedback } from '../provider/useFeedback';
import { switchTab, TAB_TEXTS } from './formState';
import { MIN_SEARCH_LENGTH, SimilarRequests } from './SimilarRequests';
import { PoweredByBadge } from './PoweredByBadge';
import { SwitchRow } from './SwitchRow';

const SEVERITIES: [Severity, string, string][] = [
  ['critical', 'Critical', 'red'],
  ['high', 'High', 'amber'],
  ['medium', 'Medium', 'blue'],
  ['low', 'Low', 'green'],
];
const IMPACTS: [Impact, string, string][] = [
  ['blocks_me', 'Blocks me', 'red'],
  ['annoying', 'Annoying', 'amber'],
  ['minor', 'Minor', 'green'],
];
const CATEGORIES: [FeedbackCategory, string][] = [
  ['improvement', 'Improvement'],
  ['feature', 'Feature'],
  ['question', 'Question'],
  ['other', 'Other'],
];
const TABS: FeedbackType[] = ['feedback', 'feature_request', 'bug_report'];

interface Props {
  form: FeedbackFormState;
  setForm: Dispatch<SetStateAction<FeedbackFormState>>;
  capturing: boolean;
  picked: HighlightedElement | null;
  uploadError: string | null;
  onCapture(): void;
  onPick(): void;
  onClearPicked(): void;
  onFiles(files: File[]): void;
  onSend(): void;
}

function Choices<T extends string>({ label, options, value, onChange }: { label: string; options: [T, string, string][]; value?: T; onChange(value: T): void }) {
  return (
    <div className="cvf-field" role="group" aria-label={label}>
      <span className="cvf-label">{label}</span>
      <div className="cvf-choices">
        {options.map(([option, text, colour]) => (
          <button key={option} type="button" className={`cvf-choice cvf-choice-${colour}`} aria-pressed={value === option} onClick={() => onChange(option)}>
            {text}
          </button>
        ))}
      </div>
    </div>
  );
}

export function FeedbackForm({ form, setForm, capturing, picked, uploadError, onCapture, onPick, onClearPicked, onFiles, onSend }: Props) {
  const { config, captureContext, isSubmitting, submitError, close } = useFeedback();
  const fileInput = useRef<HTMLInputElement>(null);
  const texts = TAB_TEXTS[form.type];
  const bug = form.type === 'bug_report';
  const update = (values: Partial<FeedbackFormState>) => setForm((current) => ({ ...current, ...values }));
  const steps = captureContext().breadcrumbs.length;

  return (
    <Tabs.Root value={form.type} onValueChange={(value) => setForm((current) => switchTab(current, value as FeedbackType))}>
      <Tabs.List className="cvf-tabs" aria-label="Kind of feedback">
        {TABS.map((type) => (
          <Tabs.Trigger key={type} value={type} className="cvf-tab">
            {TAB_TEXTS[type].label}
          </Tabs.Trigger>
        ))}
      </Tabs.List>
      <form
        className="cvf-form"
        onSubmit={(event) => {
          event.preventDefault();
          onSend();
        }}
      >
        <div className="cvf-field">
          <label className="cvf-label" htmlFor="feedback-title">{texts.titleLabel}</label>
          <input
            id="feedback-title"
            className="cvf-input"
            required
            maxLength={MAX_TITLE_LENGTH}
            placeholder={texts.titlePlaceholder}
            value={form.title}
            onChange={(event) => update({ title: event.target.value })}
          />
        </div>
        <div className="cvf-field">
          <label className="cvf-label" htmlFor="feedback-description">Details (optional)</label>
          <textarea
            id="feedback-description"
            className="cvf-textarea"
            rows={bug ? 2 : 3}
            maxLength={MAX_DESCRIPTION_LENGTH}
            placeholder={texts.detailsPlaceholder}
            value={form.description}
            onChange={(event) => update({ description: event.target.value })}
          />
        </div>
        {!bug && (
          <div className="cvf-field">
            <label className="cvf-label" htmlFor="feedback-category">Category</label>
            <select
              id="feedback-category"
              className="cvf-select"
              value={form.category && form.category !== 'bug' ? form.category : ''}
              onChange={(event) => update({ category: (event.target.value || undefined) as FeedbackCategory | undefined })}
            >
              <option value="">Select category...</option>
              {CATEGORIES.map(([value, label]) => (
                <option key={value} value={value}>{label}</option>
              ))}
            </select>
          </div>
        )}
        {form.type === 'feature_request' && form.title.trim().length >= MIN_SEARCH_LENGTH && <SimilarRequests config={config} title={form.title} />}
        {bug && (
          <>
            <Choices label="Severity" options={SEVERITIES} value={form.severity} onChange={(severity) => update({ severity })} />
            <Choices label="How bad is it?" options={IMPACTS} value={form.impact} onChange={(impact) => update({ impact })} />
          </>
        )}
        <div>
          <div className="cvf-label">We'll include:</div>
          <div className="cvf-muted">Do not include passwords or payment info in your message.</div>
        </div>
        <SwitchRow label="Technical details" hint="browser, viewport, page URL" checked={form.includeTechnicalDetails} onCheckedChange={(on) => update({ includeTechnicalDetails: on })} />
        <SwitchRow label="Recent steps" hint={`${steps} actions tracked`} checked={form.includeRecentSteps} onCheckedChange={(on) => update({ includeRecentSteps: on })} />
        <SwitchRow label="Your email" hint={form.includeEmail && form.email ? form.email : 'for follow-up'} checked={form.includeEmail} onCheckedChange={(on) => update({ includeEmail: on })}>
          {form.includeEmail && (
            <input
              type="email"
              className="cvf-input"
              aria-label="Your email"
              required
              maxLength={254}
              placeholder="you@example.com"
              value={form.email ?? ''}
              onChange={(event) => update({ email: event.target.value })}
            />
          )}
        </SwitchRow>
        <div className="cvf-field">
          <div className="cvf-row cvf-spread">
            <span className="cvf-label">
              Context <span className="cvf-muted">(Upload image or pick element)</span>
            </span>
          </div>
          <div className="cvf-row">
            {config.autoScreenshot !== false && (
              <button type="button" className="cvf-button" title="Take a fresh screenshot of the current page" disabled={capturing} onClick={onCapture}>
                {capturing ? 'Capturing…' : form.screenshots.length > 0 ? 'Retake' : 'Capture'}
              </button>
            )}
            <button type="button" className="cvf-button" onClick={() => fileInput.current?.click()}>Upload</button>
            <input
              ref={fileInput}
              id="cvf-file-upload"
              type="file"
              accept="image/png,image/jpeg,image/gif,image/webp"
              hidden
              onChange={(event) => {
                onFiles(Array.from(event.target.files ?? []));
                event.target.value = '';
              }}
            />
            <button type="button" className={`cvf-button${picked ? ' cvf-button-picked' : ''}`} onClick={onPick}>
              {picked ? 'Element Picked' : 'Highlight'}
            </button>
          </div>
          {picked && (
            <div className="cvf-row" style={{ flexWrap: 'nowrap' }}>
              <span className="cvf-muted">Target:</span>
              <code className="cvf-code">{picked.selector}</code>
              <button type="button" className="cvf-link" aria-label="Clear the picked element" onClick={onClearPicked}>✕</button>
            </div>
          )}
          {picked?.tagName === 'IFRAME' && (
            <div className="cvf-muted">Elements inside the canvas cannot be picked one by one; the whole canvas was picked.</div>
          )}
          {uploadError && <div className="cvf-error-text" role="alert">{uploadError}</div>}
          {(capturing && form.screenshots.length === 0) || form.screenshots.length > 0 ? (
            <div className="cvf-thumbs">
              {capturing && form.screenshots.length === 0 && <div className="cvf-thumb cvf-thumb-placeholder">Capturing…</div>}
              {form.screenshots.map((shot, index) => (
                <div key={`${index}-${shot.length}`} className="cvf-thumb">
                  <img src={shot} alt={`Screenshot ${index + 1}`} />
                  <button
                    type="button"
                    className="cvf-thumb-remove"
                    aria-label={`Remove screenshot ${index + 1}`}
                    onClick={() =>
                      setForm((current) => {
                        const screenshots = current.screenshots.filter((_, i) => i !== index);
                        return { ...current, screenshots, includeScreenshot: current.includeScreenshot && screenshots.length > 0 };
                      })
                    }
                  >
                    ×
                  </button>
                </div>
              ))}
            </div>
          ) : null}
        </div>
        {submitError && <div className="cvf-error" role="alert">{submitError}</div>}
        <div className="cvf-row cvf-end">
          <button type="button" className="cvf-button" disabled={isSubmitting} onClick={close}>Cancel</button>
          <button type="submit" className="cvf-button cvf-button-primary" disabled={isSubmitting || form.title.trim() === ''}>
            {isSubmitting ? 'Sending...' : 'Send'}
          </button>
        </div>
        {config.showBranding && <PoweredByBadge />}
      </form>
    </Tabs.Root>
  );
}

