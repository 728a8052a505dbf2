import { useState } from 'react';
import cn from 'classnames';
import { ASSISTANT_GUIDE_URL } from '@quillo/common/settings';
import { trackEvent } from '../analytics';
import { openExternal } from '../platform/platform';
import { FOCUS_RING } from '../ui/focusRing';
import { ModalDialog } from '../ui/ModalDialog';
import { StarMark } from '../ui/StarMark';
import { ASSISTANTS, ROLES, storeOnboardingAnswers, tipsFor, togglePick, type AssistantKey, type RoleKey } from './onboardingChoices';

export interface OnboardingProps {
  onDone(): void;
}

const TITLE_ID = 'onboarding-title';
const STEPS = 4;
const CHOICE = cn('rounded-lg border px-3 py-2 text-sm font-medium transition-colors', FOCUS_RING);
const chosen = (on: boolean) => (on ? 'border-primary bg-primary-wash text-primary' : 'border-edge bg-white text-ink hover:bg-surface-low');

/** The first-run welcome: what the workbench does, which AI and role, and how to paste. */
export function Onboarding({ onDone }: OnboardingProps) {
  const [step, setStep] = useState(1);
  const [picked, setPicked] = useState<AssistantKey[]>([]);
  const [role, setRole] = useState<RoleKey | null>(null);

  const finish = () => {
    storeOnboardingAnswers(picked, role);
    trackEvent('onboarding_completed');
    onDone();
  };

  let body;
  if (step === 1)
    body = (
      <div className="text-center">
        <div className="mx-auto mb-4 flex h-16 w-16 items-center justify-center rounded-2xl bg-primary-wash text-2xl text-primary" aria-hidden="true">
          <StarMark />
        </div>
        <h2 id={TITLE_ID} className="text-2xl font-bold text-ink">
          Turn AI into Apps
        </h2>
        <p className="mt-3 text-sm text-ink-soft">
          ZOQ Apps takes the code from ChatGPT, Gemini, Grok or Claude and brings it to life instantly on your device. Everything stays local on your
          machine.
        </p>
      </div>
    );
  else if (step === 2)
    body = (
      <div>
        <h2 id={TITLE_ID} className="text-xl font-bold text-ink">
          Which AI do you use?
        </h2>
        <p className="mt-2 text-sm text-ink-soft">Pick any that apply. We will show how to paste from just those.</p>
        <div className="mt-4 grid grid-cols-2 gap-2">
          {ASSISTANTS.map((assistant) => {
            const on = picked.includes(assistant.key);
            return (
              <button key={assistant.key} type="button" aria-pressed={on} className={cn(CHOICE, chosen(on))} onClick={() => setPicked((p) => togglePick(p, assistant.key))}>
                {assistant.name}
              </button>
            );
          })}
        </div>
      </div>
    );
  else if (step === 3)
    body = (
      <div>
        <h2 id={TITLE_ID} className="text-xl font-bold text-ink">
          What best describes you?
        </h2>
        <p className="mt-2 text-sm text-ink-soft">So we can point you to the right tools. Optional.</p>
        <div className="mt-4 grid grid-cols-2 gap-2">
          {ROLES.map((r) => (
            <button key={r.key} type="button" aria-pressed={role === r.key} className={cn(CHOICE, chosen(role === r.key))} onClick={() => setRole(r.key)}>
              {r.label}
            </button>
          ))}
        </div>
      </div>
    );
  else
    body = (
      <div>
        <h2 id={TITLE_ID} className="text-xl font-bold text-ink">
          How to paste from your AI
        </h2>
        <div className="mt-4 space-y-2">
          {tipsFor(picked).map((assistant) => (
            <div key={assistant.key} data-testid={`onboarding-tip-${assistant.key}`} className="rounded-lg border border-edge bg-white p-3 text-sm">
              <p className="font-semibold text-ink">{assistant.name}</p>
              <p className="mt-1 text-ink-soft">{assistant.tip}</p>
            </div>
          ))}
        </div>
        <button
          type="button"
          className={cn('mt-3 text-sm font-semibold text-primary hover:underline', FOCUS_RING)}
          onClick={() => void openExternal(ASSISTANT_GUIDE_URL)}
        >
          Full guide for every AI →
        </button>
      </div>
    );

  return (
    <ModalDialog open titleId={TITLE_ID} backdropClassName="bg-ink/40" panelClassName="max-w-[384px] p-8" testId="onboarding">
      {body}
      <div className="mt-6 flex justify-center gap-1.5" aria-hidden="true">
        {Array.from({ length: STEPS }, (_, i) => (
          <span key={i} className={cn('h-1.5 rounded-full', i + 1 === step ? 'w-5 bg-primary' : 'w-1.5 bg-edge')} />
        ))}
      </div>
      <div className="mt-6 flex items-center justify-between">
        <button type="button" className={cn('rounded-lg px-3 py-2 text-sm font-medium text-ink-soft hover:bg-surface-low', FOCUS_RING)} onClick={finish}>
          Skip
        </button>
        <button
          type="button"
          className={cn('rounded-lg bg-primary px-4 py-2 text-sm font-semibold text-white hover:bg-primary-hover', FOCUS_RING)}
          onClick={step < STEPS ? () => setStep(step + 1) : finish}
        >
          {step < STEPS ? 'Next' : 'Get started'}
        </button>
      </div>
    </ModalDialog>
  );
}
