// What the provider hosts besides reports: notifications, quick questions and proactive prompts.
import type { ReactNode } from 'react';
import type { FeedbackConfig } from '../config';
import type { FeedbackNotification } from '../records';
import type { FeedbackFormState } from './submission';

export interface WidgetExtras {
  notifications: FeedbackNotification[];
  unreadCount: number;
  markNotificationRead(id: string): void;
  markAllNotificationsRead(): void;
  showNotifications: boolean;
  setShowNotifications(show: boolean): void;
  showAssumption(assumption: unknown): void;
}

interface Hosts {
  openBugReport(values?: Partial<FeedbackFormState>): void;
  showNotifications: boolean;
  setShowNotifications(show: boolean): void;
}

export function useWidgetExtras(_config: FeedbackConfig, hosts: Hosts): { value: WidgetExtras; cards: ReactNode } {
  return {
    value: {
      notifications: [],
      unreadCount: 0,
      markNotificationRead: () => undefined,
      markAllNotificationsRead: () => undefined,
      showNotifications: hosts.showNotifications,
      setShowNotifications: hosts.setShowNotifications,
      showAssumption: () => undefined,
    },
    cards: null,
  };
}
