// What the provider hosts besides reports: notifications, quick questions and proactive prompts.
import { useCallback, useMemo, useRef, useState, type ReactNode } from 'react';
import type { FeedbackConfig } from '../config';
import type { FeedbackNotification } from '../records';
import { useNotifications } from '../notifications/useNotifications';
import { QuickQuestionCard } from '../prompts/QuickQuestionCard';
import { ProactivePromptCard } from '../prompts/ProactivePromptCard';
import { useAssumptions, type Assumption } from '../prompts/useAssumptions';
import { promptTexts, useAbandonedFlowDetector, useErrorBurstDetector, useRageClickDetector, type ProactiveDetection } from '../prompts/detectors';
import { PROACTIVE_FIRED_KEY, readFlag, setFlag } from '../prompts/sessionFlags';
import type { FeedbackFormState } from './submission';

export interface WidgetExtras {
  notifications: FeedbackNotification[];
  unreadCount: number;
  markNotificationRead(id: string): void;
  markAllNotificationsRead(): void;
  showNotifications: boolean;
  setShowNotifications(show: boolean): void;
  showAssumption(assumption: Assumption): void;
}

interface Hosts {
  openBugReport(values?: Partial<FeedbackFormState>): void;
  showNotifications: boolean;
  setShowNotifications(show: boolean): void;
}

export function useWidgetExtras(config: FeedbackConfig, hosts: Hosts): { value: WidgetExtras; cards: ReactNode } {
  const notifications = useNotifications(config);
  const assumptions = useAssumptions(config);

  const triggers = typeof config.proactiveTriggers === 'object' && config.proactiveTriggers !== null ? config.proactiveTriggers : undefined;
  const [firedBefore] = useState(() => readFlag(PROACTIVE_FIRED_KEY));
  const [detection, setDetection] = useState<ProactiveDetection | null>(null);
  const [fired, setFired] = useState(firedBefore);
  const armed = Boolean(triggers) && !fired;
  const firedRef = useRef(firedBefore);
  // At most one prompt per browser session: the first detection stops every detector.
  const onDetect = useCallback((found: ProactiveDetection) => {
    if (firedRef.current) return;
    firedRef.current = true;
    setFlag(PROACTIVE_FIRED_KEY);
    setFired(true);
    setDetection(found);
  }, []);
  useRageClickDetector({ enabled: armed && triggers?.rageClick === true, onDetect, threshold: triggers?.rageClickThreshold, windowMs: triggers?.rageClickWindowMs });
  useErrorBurstDetector({ enabled: armed && triggers?.errorBurst === true, onDetect, threshold: triggers?.errorBurstThreshold, windowMs: triggers?.errorBurstWindowMs });
  useAbandonedFlowDetector({ enabled: armed && triggers?.abandonedFlow === true, onDetect, minChars: triggers?.abandonedMinChars });

  const dismissPrompt = useCallback(() => setDetection(null), []);
  const texts = detection ? promptTexts(detection) : null;
  const { openBugReport } = hosts;
  const report = useCallback(() => {
    if (!texts) return;
    setDetection(null);
    openBugReport({ title: texts.bugTitle, description: texts.bugDescription });
  }, [texts, openBugReport]);

  const { dismissAssumption, respondToAssumption } = assumptions;
  const cards = (
    <>
      <ProactivePromptCard show={Boolean(texts)} title={texts?.title ?? ''} message={texts?.message ?? ''} onReport={report} onDismiss={dismissPrompt} />
      <QuickQuestionCard assumption={assumptions.activeAssumption} onRespond={(answers) => void respondToAssumption(answers)} onDismiss={dismissAssumption} />
    </>
  );

  const value = useMemo<WidgetExtras>(
    () => ({
      notifications: notifications.notifications,
      unreadCount: notifications.unreadCount,
      markNotificationRead: notifications.markAsRead,
      markAllNotificationsRead: notifications.markAllRead,
      showNotifications: hosts.showNotifications,
      setShowNotifications: hosts.setShowNotifications,
      showAssumption: assumptions.showAssumption,
    }),
    [notifications.notifications, notifications.unreadCount, notifications.markAsRead, notifications.markAllRead, hosts.showNotifications, hosts.setShowNotifications, assumptions.showAssumption],
  );
  return { value, cards };
}
