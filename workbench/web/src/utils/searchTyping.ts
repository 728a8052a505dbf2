/**
 * Typing in a search field, as a signal for background work that would hold up the next
 * keystroke: a canvas frame page's load runs its scripts and its warm-up on this page's main
 * thread, in tasks of several hundred milliseconds, so such work waits for a pause. Someone
 * searching is looking for a canvas, not at the one shown; typing elsewhere (the editor, before
 * Run App) is not counted, since what it leads to wants its frame page at once.
 */

/** How long after the last key in a search field the user counts as no longer searching. */
export const SEARCH_PAUSE_MS = 500;

let lastTyped = Number.NEGATIVE_INFINITY;

// Listening from the module's load on, so typing done before the first question is known. A
// key that changes no text (Esc clearing the field, the arrows) is part of the search too: the
// query typed next follows it as closely as the keys of one query follow each other.
if (typeof document !== 'undefined') {
  const typed = (event: Event) => {
    if (event.target instanceof HTMLInputElement && event.target.type === 'search') lastTyped = Date.now();
  };
  document.addEventListener('input', typed, { capture: true, passive: true });
  document.addEventListener('keydown', typed, { capture: true, passive: true });
}

/** Milliseconds until the user will have paused typing in a search field for `pauseMs`; 0 once they have. */
export function searchPauseLeft(pauseMs = SEARCH_PAUSE_MS): number {
  const since = Date.now() - lastTyped;
  // A clock set back counts as a pause, instead of holding work back by the length of the jump.
  return since < 0 ? 0 : Math.max(0, pauseMs - since);
}
