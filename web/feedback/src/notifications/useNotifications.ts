// What the service says back to the user: notifications, kept current by the adapter's live
// channel or by polling. Off without a user. Every failure is silent; marks are optimistic.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { FeedbackConfig } from '../config';
import type { FeedbackNotification } from '../records';
import { isRecord, readJson, timedFetch } from '../adapters/timedFetch';

export interface NotificationsState {
  notifications: FeedbackNotification[];
  unreadCount: number;
  markAsRead(id: string): void;
  markAllRead(): void;
  isLoading: boolean;
}

/** The hook's own address, used only for what the adapter cannot do. */
export function ownNotificationsAddress(config: FeedbackConfig): string | undefined {
  if (config.notificationsEndpoint) return config.notificationsEndpoint;
  if (config.adapter.baseUrl) return `${config.adapter.baseUrl}/api/notifications`;
  if (config.planCheckEndpoint?.includes('/api/projects/')) return config.planCheckEndpoint.replace(/\/api\/projects\/.*$/, '/api/notifications');
  if (config.adapter.endpoint && /\/api\/feedback\/?$/.test(config.adapter.endpoint)) return config.adapter.endpoint.replace(/\/api\/feedback\/?$/, '/api/notifications');
  return undefined;
}

const NONE: FeedbackNotification[] = [];

export function useNotifications(config: FeedbackConfig): NotificationsState {
  const { adapter, userId, projectId } = config;
  const scope = config.notificationScope ?? 'project';
  const enabled = config.enableNotifications !== false && Boolean(userId) && (scope === 'all' || Boolean(projectId));
  const filter = scope === 'all' ? undefined : projectId;
  const interval = config.notificationPollInterval ?? 30_000;
  const address = ownNotificationsAddress(config);
  const [notifications, setNotifications] = useState<FeedbackNotification[]>([]);
  const [isLoading, setIsLoading] = useState(false);
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const fetchList = useCallback(async () => {
    if (!enabled || !userId) return;
    setIsLoading(true);
    try {
      if (adapter.getNotifications) {
        const answer = await adapter.getNotifications(filter, userId);
        if (alive.current && Array.isArray(answer?.data)) setNotifications(answer.data);
      } else if (address) {
        const query = new URLSearchParams();
        if (filter) query.set('project_id', filter);
        query.set('user_id', userId);
        const response = await timedFetch(`${address}?${query}`);
        const body = response.ok ? await readJson(response) : undefined;
        if (alive.current && isRecord(body) && body.success === true && Array.isArray(body.data)) {
          setNotifications(body.data.filter(isRecord) as unknown as FeedbackNotification[]);
        }
      }
    } catch {
      // silent
    } finally {
      if (alive.current) setIsLoading(false);
    }
  }, [enabled, userId, adapter, filter, address]);

  // Live updates through the adapter's channel, else polling.
  useEffect(() => {
    if (!enabled || !userId) return;
    if (adapter.subscribeToNotifications) {
      console.info('[useNotifications] Initializing Realtime socket');
      void fetchList();
      let stop: (() => void) | undefined;
      try {
        stop = adapter.subscribeToNotifications(filter, userId, () => {
          console.info('[useNotifications] Socket onChange triggered -> fetching');
          void fetchList();
        });
      } catch (error) {
        console.warn('[useNotifications] Realtime setup failed:', error);
      }
      return () => stop?.();
    }
    console.info('[useNotifications] Initiating fallback polling every', interval, 'ms');
    void fetchList();
    const timer = setInterval(() => {
      if (document.visibilityState !== 'hidden') void fetchList();
    }, interval);
    return () => clearInterval(timer);
  }, [enabled, userId, adapter, filter, interval, fetchList]);

  useEffect(() => {
    if (enabled && adapter.subscribeToNotifications) console.info('[useNotifications] Polling aborted, realtime function is available.');
  }, [enabled, adapter]);

  useEffect(() => {
    if (!enabled || adapter.subscribeToNotifications || config.disableVisibilityRefetch) return;
    const onVisible = () => {
      if (document.visibilityState !== 'visible') return;
      console.info('[useNotifications] Visibility changed to visible -> fetching');
      void fetchList();
    };
    document.addEventListener('visibilitychange', onVisible);
    return () => document.removeEventListener('visibilitychange', onVisible);
  }, [enabled, adapter, config.disableVisibilityRefetch, fetchList]);

  const listRef = useRef(notifications);
  listRef.current = notifications;

  const markAsRead = useCallback(
    (id: string) => {
      // Only notifications listed for the configured user can be marked.
      if (!enabled || !listRef.current.some((n) => n.id === id)) return;
      setNotifications((list) => list.map((n) => (n.id === id ? { ...n, read: true } : n)));
      const request = adapter.markNotificationRead
        ? adapter.markNotificationRead(id)
        : address
          ? timedFetch(address.replace(/\/notifications.*$/, `/notifications/${encodeURIComponent(id)}/read`), { method: 'PATCH' }).then((r) => {
              if (!r.ok) throw new Error(String(r.status));
            })
          : Promise.resolve();
      void Promise.resolve(request).catch(() => fetchList());
    },
    [enabled, adapter, address, fetchList],
  );

  const markAllRead = useCallback(() => {
    if (!enabled || !userId) return;
    setNotifications((list) => list.map((n) => ({ ...n, read: true })));
    const request = adapter.markAllNotificationsRead
      ? adapter.markAllNotificationsRead(filter, userId)
      : address
        ? timedFetch(address.replace(/\/notifications.*$/, '/notifications/mark-all-read'), {
            method: 'POST',
            headers: { 'Content-Type': 'application/json' },
            body: JSON.stringify(filter ? { project_id: filter, user_id: userId } : { user_id: userId }),
          }).then((r) => {
            if (!r.ok) throw new Error(String(r.status));
          })
        : Promise.resolve();
    void Promise.resolve(request).catch(() => fetchList());
  }, [enabled, userId, adapter, address, filter, fetchList]);

  const unreadCount = useMemo(() => notifications.filter((n) => n.read === false).length, [notifications]);
  return { notifications: enabled ? notifications : NONE, unreadCount: enabled ? unreadCount : 0, markAsRead, markAllRead, isLoading };
}
