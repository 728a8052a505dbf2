// Build-time settings of the front ends, read from the build's environment (VITE_* variables)
// with the shipped defaults. Tests build with these pointed at stand-in servers on 127.0.0.1.

const env: Record<string, string | undefined> = (import.meta as { env?: Record<string, string | undefined> }).env ?? {};

function setting(name: string, fallback: string): string {
  const value = env[name];
  return typeof value === 'string' && value.trim() !== '' ? value.trim().replace(/\/+$/, '') : fallback;
}

/** Base URL of the public ES-module CDN (no trailing slash). */
export const ESM_CDN_BASE_URL = setting('VITE_ESM_CDN_BASE_URL', 'https://esm.sh');
/** Base URL of the public script CDN (no trailing slash). */
export const SCRIPT_CDN_BASE_URL = setting('VITE_SCRIPT_CDN_BASE_URL', 'https://cdn.jsdelivr.net/npm');
/** How long one CDN module import may take, in milliseconds; a positive number, else 20000. */
export const CDN_MODULE_TIMEOUT_MS = Number(env.VITE_CDN_MODULE_TIMEOUT_MS) > 0 ? Number(env.VITE_CDN_MODULE_TIMEOUT_MS) : 20_000;
/** Project key of the product-analytics service; empty (the shipped default) leaves analytics off. */
export const ANALYTICS_PROJECT_KEY = setting('VITE_ANALYTICS_PROJECT_KEY', '');
/** Ingestion address of the product-analytics service (no trailing slash). */
export const ANALYTICS_HOST = setting('VITE_ANALYTICS_HOST', 'https://eu.i.posthog.com');
/**
 * Address of the share-view page that share links open, used as written (a trailing "/" names
 * the page's folder); empty (the shipped default) turns link sharing off.
 */
export const SHARE_VIEWER_BASE_URL = (env.VITE_SHARE_VIEWER_BASE_URL ?? '').trim();
/**
 * Origin of the canvas frame pages (the frame refuses to run on any other); page tests build
 * with their own stand-in origins.
 */
export const CANVAS_ORIGIN = setting('VITE_CANVAS_ORIGIN', 'quillo://canvas');
/** Origin of the workbench page, the one page that may host the canvas frame besides its own origin. */
export const WORKBENCH_ORIGIN = setting('VITE_WORKBENCH_ORIGIN', 'quillo://app');
/** The maker's web address, shown after "ZOQ Apps by " (host and path, no scheme). */
export const MAKER_WEB_ADDRESS = setting('VITE_MAKER_WEB_ADDRESS', 'zoqapps.com');
/** The maker's repository page; the help menu's links are paths below it. */
export const MAKER_REPOSITORY_URL = setting('VITE_MAKER_REPOSITORY_URL', 'https://github.com/zoqapps/desktop');
/** The maker's new-issue form ("Report an issue" and the pre-filled diagnostic report). */
export const ISSUE_FORM_URL = `${MAKER_REPOSITORY_URL}/issues/new`;
/** The guide to pasting from each AI assistant (the onboarding's last step). */
export const ASSISTANT_GUIDE_URL = setting('VITE_ASSISTANT_GUIDE_URL', 'https://zoqapps.com/guide');
/** The privacy statement (the analytics notice). */
export const PRIVACY_URL = setting('VITE_PRIVACY_URL', 'https://zoqapps.com/privacy');
