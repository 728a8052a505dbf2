import { postToParent, UNKNOWN_IFRAME_ERROR } from './protocol';

/** Text forwarded for an uncaught error: the event's message, else the error's, else a fixed text. */
export function errorEventText(event: { message?: unknown; error?: unknown }): string {
  if (typeof event.message === 'string' && event.message !== '') return event.message;
  const error = event.error as { message?: unknown } | null | undefined;
  if (error != null && typeof error.message === 'string' && error.message !== '') return error.message;
  return UNKNOWN_IFRAME_ERROR;
}

/** Text forwarded for an unhandled rejection: the reason's message, else the reason as text. */
export function rejectionText(reason: unknown): string {
  const message = reason != null ? (reason as { message?: unknown }).message : undefined;
  if (typeof message === 'string' && message !== '') return message;
  try {
    return String(reason);
  } catch {
    // A reason whose conversion itself throws (Object.create(null), a hostile toString).
    return Object.prototype.toString.call(reason);
  }
}

/**
 * Forwards every uncaught error and unhandled rejection of `win` to its parent as `error`.
 * Runs as an inline script of the frame page before the body is parsed, so it also sees errors
 * of code that runs before the bootstrap module.
 */
export function installErrorForwarding(win: Window = window): void {
  win.addEventListener('error', (event) => {
    postToParent({ type: 'error', message: errorEventText(event) }, win);
  });
  win.addEventListener('unhandledrejection', (event) => {
    postToParent({ type: 'error', message: rejectionText(event.reason) }, win);
  });
}
