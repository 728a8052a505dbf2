/**
 * The welcome dialogs' four-pointed star, drawn rather than typed: the page's font has no such
 * glyph, and the first frame that shows one makes the engine search the system's fonts for it.
 */
export function StarMark() {
  return (
    <svg viewBox="0 0 24 24" width="1em" height="1em" aria-hidden="true" fill="currentColor">
      <path d="M12 1.5C12.9 8.6 15.4 11.1 22.5 12 15.4 12.9 12.9 15.4 12 22.5 11.1 15.4 8.6 12.9 1.5 12 8.6 11.1 11.1 8.6 12 1.5Z" />
    </svg>
  );
}
