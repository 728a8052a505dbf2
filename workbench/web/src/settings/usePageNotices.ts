import { useState } from 'react';
import { onboardingSeen } from './onboardingChoices';

/** Which of the page's own layers are open: onboarding, settings, the save toast, the render log. */
export function usePageNotices() {
  const [onboarding, setOnboarding] = useState(() => !onboardingSeen());
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [toastOpen, setToastOpen] = useState(false);
  const [renderLogOpen, setRenderLogOpen] = useState(false);
  return {
    onboarding,
    finishOnboarding: () => setOnboarding(false),
    settingsOpen,
    openSettings: () => setSettingsOpen(true),
    closeSettings: () => setSettingsOpen(false),
    toastOpen,
    openToast: () => setToastOpen(true),
    closeToast: () => setToastOpen(false),
    renderLogOpen,
    openRenderLog: () => setRenderLogOpen(true),
    closeRenderLog: () => setRenderLogOpen(false),
  };
}
