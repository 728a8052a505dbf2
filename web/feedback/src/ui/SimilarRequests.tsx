import { useEffect, useState } from 'react';
import type { FeedbackConfig } from '../config';
import { findSimilar, vote, type SimilarRequest } from '../notifications/requests';
import { ThumbsUpIcon } from './icons';

const SEARCH_DELAY_MS = 400;
export const MIN_SEARCH_LENGTH = 10;

// The ids voted for live as long as the page.
const votedIds = new Set<string>();

export function SimilarRequests({ config, title }: { config: FeedbackConfig; title: string }) {
  const [items, setItems] = useState<SimilarRequest[]>([]);
  const [searching, setSearching] = useState(false);
  const [, redraw] = useState(0);
  const query = title.trim();

  useEffect(() => {
    if (query.length < MIN_SEARCH_LENGTH) {
      setItems([]);
      return;
    }
    let current = true;
    const timer = setTimeout(() => {
      setSearching(true);
      void findSimilar(config, query).then((found) => {
        if (!current) return;
        setItems(found);
        setSearching(false);
      });
    }, SEARCH_DELAY_MS);
    return () => {
      current = false;
      clearTimeout(timer);
      setSearching(false);
    };
  }, [config, query]);

  const onVote = async (id: string) => {
    const answer = await vote(config, id);
    if (!answer) return;
    if (answer.voted) votedIds.add(id);
    else votedIds.delete(id);
    setItems((list) => list.map((item) => (item.id === id ? { ...item, vote_count: answer.vote_count } : item)));
    redraw((n) => n + 1);
  };

  return (
    <div className="cvf-box" aria-live="polite">
      <div className="cvf-label">Similar requests — vote instead of duplicating</div>
      {searching ? (
        <div className="cvf-row cvf-muted"><span className="cvf-spinner" aria-hidden="true" /> Searching…</div>
      ) : items.length === 0 ? (
        <div className="cvf-muted">No similar requests found — yours looks new!</div>
      ) : (
        <ul className="cvf-list">
          {items.map((item) => {
            const voted = votedIds.has(String(item.id));
            return (
              <li key={item.id} className="cvf-row cvf-spread" style={{ flexWrap: 'nowrap' }}>
                <div style={{ minWidth: 0 }}>
                  <div className="cvf-clamp1">{item.title}</div>
                  {item.description ? <div className="cvf-muted cvf-clamp2">{item.description}</div> : null}
                </div>
                <button type="button" className="cvf-vote" aria-pressed={voted} onClick={() => void onVote(String(item.id))}>
                  <ThumbsUpIcon filled={voted} /> {voted ? 'Voted' : 'Upvote'} · {item.vote_count}
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}
