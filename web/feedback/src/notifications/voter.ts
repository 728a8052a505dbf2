const VOTER_KEY = 'corvel_voter_id';

function randomVoterId(): string {
  return `anon_${Math.random().toString(36).slice(2)}${Date.now().toString(36)}`;
}

/** The anonymous id votes are counted under, kept on this device. */
export function getVoterId(): string {
  try {
    const stored = window.localStorage.getItem(VOTER_KEY);
    if (stored) return stored;
    const created = randomVoterId();
    window.localStorage.setItem(VOTER_KEY, created);
    return created;
  } catch {
    return randomVoterId();
  }
}
