/** The keyboard focus ring every interactive control of the workbench's own UI carries. */
export const FOCUS_RING =
  'focus:outline-none focus-visible:ring-2 focus-visible:ring-primary focus-visible:ring-offset-2 focus-visible:ring-offset-surface';
