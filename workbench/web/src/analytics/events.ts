/**
 * The fixed table of product-analytics events, keyed by the name in upper case. Property keys
 * are snake_case; the sending modules own their values.
 */
export const ANALYTICS_EVENTS = Object.freeze({
  APP_LAUNCHED: 'app_launched',
  CANVAS_PASTE_STARTED: 'canvas_paste_started',
  CANVAS_SAVED: 'canvas_saved',
  CANVAS_LOADED: 'canvas_loaded',
  CANVAS_RENDERED: 'canvas_rendered',
  CANVAS_RENDER_FAILED: 'canvas_render_failed',
  CANVAS_RENAMED: 'canvas_renamed',
  CANVAS_DUPLICATED: 'canvas_duplicated',
  CANVAS_EXPORTED: 'canvas_exported',
  CANVAS_DELETED: 'canvas_deleted',
  PACKAGING_OPENED: 'packaging_opened',
  INSTALLER_BUILD_STARTED: 'installer_build_started',
  INSTALLER_BUILD_PHASE: 'installer_build_phase',
  INSTALLER_BUILD_SUCCEEDED: 'installer_build_succeeded',
  INSTALLER_BUILD_FAILED: 'installer_build_failed',
  INSTALLER_BUILD_CANCELLED: 'installer_build_cancelled',
  EXPORT_PNG: 'export_png',
  EXPORT_PDF: 'export_pdf',
  SHARE_OPENED: 'share_opened',
  ONBOARDING_COMPLETED: 'onboarding_completed',
  CANVAS_ERROR_BOUNDARY: 'canvas_error_boundary',
  DIAGNOSTIC_REPORT: 'diagnostic_report',
} as const);

export type AnalyticsEventName = (typeof ANALYTICS_EVENTS)[keyof typeof ANALYTICS_EVENTS];

const EVENT_NAMES: ReadonlySet<string> = new Set(Object.values(ANALYTICS_EVENTS));

export function isAnalyticsEventName(name: unknown): name is AnalyticsEventName {
  return typeof name === 'string' && EVENT_NAMES.has(name);
}
