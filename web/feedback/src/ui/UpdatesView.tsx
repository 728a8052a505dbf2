import { useEffect, useState } from 'react';
import { fetchChangelog, type ChangelogEntry } from '../notifications/requests';
import { useFeedback } from '../provider/useFeedback';
import { CheckCircleIcon } from './icons';

const KIND_LABELS: Record<string, [string, string]> = {
  fix: ['Fix', 'cvf-kind-fix'],
  feature: ['Feature', 'cvf-kind-feature'],
  improvement: ['Improvement', 'cvf-kind-improvement'],
  breaking: ['Breaking', 'cvf-kind-breaking'],
};

function localDate(value: string | undefined): string {
  if (!value) return '';
  const date = new Date(value);
  return Number.isNaN(date.getTime()) ? '' : date.toLocaleDateString();
}

export function UpdatesView() {
  const { config, notifications, unreadCount, markNotificationRead, markAllNotificationsRead, setShowNotifications } = useFeedback();
  const [changelog, setChangelog] = useState<ChangelogEntry[]>([]);
  useEffect(() => {
    let current = true;
    void fetchChangelog(config).then((entries) => current && setChangelog(entries));
    return () => {
      current = false;
    };
  }, [config]);

  if (notifications.length === 0 && changelog.length === 0) {
    return (
      <div className="cvf-limit">
        <p className="cvf-muted" style={{ margin: 0 }}>No updates yet</p>
        <button type="button" className="cvf-button" onClick={() => setShowNotifications(false)}>Send feedback instead</button>
      </div>
    );
  }
  return (
    <div>
      {notifications.length > 0 && (
        <>
          <div className="cvf-row cvf-spread">
            <strong>{`Updates (${unreadCount} new)`}</strong>
            <div className="cvf-row">
              {unreadCount > 0 && <button type="button" className="cvf-button" onClick={markAllNotificationsRead}>Mark all read</button>}
              <button type="button" className="cvf-button" onClick={() => setShowNotifications(false)}>New feedback</button>
            </div>
          </div>
          <ul className="cvf-list">
            {notifications.map((n) => {
              const changelogKind = n.type === 'changelog';
              const tone = n.read ? 'cvf-notification-read' : changelogKind ? 'cvf-notification-changelog' : 'cvf-notification-unread';
              const dot = n.read ? 'cvf-dot-read' : changelogKind ? 'cvf-dot-changelog' : '';
              return (
                <li key={n.id}>
                  <button type="button" className={`cvf-notification ${tone}`} onClick={() => markNotificationRead(n.id)}>
                    <span className={`cvf-dot ${dot}`} aria-hidden="true" />
                    <span style={{ flex: 1, minWidth: 0 }}>
                      <span className="cvf-clamp1" style={{ display: 'block', fontWeight: 500 }}>{n.title}</span>
                      {n.message ? <span className="cvf-clamp1 cvf-muted" style={{ display: 'block' }}>{n.message}</span> : null}
                      <span className="cvf-muted">{localDate(n.created_at)}</span>
                    </span>
                    {changelogKind ? <span aria-hidden="true">🎉</span> : <CheckCircleIcon />}
                  </button>
                </li>
              );
            })}
          </ul>
        </>
      )}
      {changelog.length > 0 && (
        <>
          {notifications.length > 0 && <hr className="cvf-divider" />}
          <strong>What's new</strong>
          <ul className="cvf-list">
            {changelog.map((entry) => {
              const [label, tone] = KIND_LABELS[entry.type] ?? [entry.type, 'cvf-kind-improvement'];
              return (
                <li key={entry.id}>
                  <div className="cvf-row">
                    <span className={`cvf-kind ${tone}`}>{label}</span>
                    <span className="cvf-muted">{localDate(entry.published_at ?? entry.id)}</span>
                  </div>
                  <div style={{ fontWeight: 500 }}>{entry.title}</div>
                  {entry.body ? <div className="cvf-muted cvf-clamp2">{entry.body}</div> : null}
                </li>
              );
            })}
          </ul>
        </>
      )}
    </div>
  );
}
