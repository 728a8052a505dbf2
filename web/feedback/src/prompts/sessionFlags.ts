// Per-session flags ("1" means yes). An unusable session store reads as no.

export const PROACTIVE_FIRED_KEY = 'cvf_proactive_fired_v1';
export const assumptionShownKey = (id: string) => `cvf_assumption_shown_${id}`;

export function readFlag(key: string): boolean {
  try {
    return window.sessionStorage.getItem(key) === '1';
  } catch {
    return false;
  }
}

export function setFlag(key: string): void {
  try {
    window.sessionStorage.setItem(key, '1');
  } catch {
    // ignored
  }
}
