/**
 * The diagnostic report: the workbench's version, the web view's user agent, the tail of the
 * build log and the newest render-log entries, with user names taken out of paths, under a short
 * reference. Sent as the analytics event `diagnostic_report` when analytics take it; otherwise
 * the report becomes a pre-filled issue form at the maker's tracker.
 *
 * The text functions are pure; `submitDiagnosticReport` gathers through injectable sources so
 * tests can give it any build log, render log or analytics client.
 */
import { ISSUE_FORM_URL } from '@quillo/common/settings';
import type { RenderLogEntry } from '../loadLog';

export const APP_VERSION = '0.3.9';
export const BUILD_LOG_TAIL = 8000;
export const RENDER_LOG_LINES = 15;
/** Longer form addresses end at an error page of the tracker instead of its form. */
export const FORM_URL_LIMIT = 8000;
export const SHORTENED_NOTE = '(shortened here; the whole report is on the clipboard)';

export interface DiagnosticReport {
  appVersion: string;
  runtime: 'desktop';
  userAgent: string;
  buildLog: string;
  hasBuildLog: boolean;
  renderLog: string;
  hasRenderLog: boolean;
}

export interface SubmitResult {
  submitted: boolean;
  reference: string;
  fallbackUrl: string;
  /** The whole form body, for the clipboard when the address had to be shortened. */
  fullBody: string;
  shortened: boolean;
}

/**
 * User names out of paths: Windows profile folders (drive letter, ":\Users\"), "/Users/" and
 * "/home/" folders, and the current user's home folder wherever it stands.
 */
export function replaceUserNames(text: string, homeDir: string | null = null): string {
  let out = text
    .replace(/([A-Za-z]:\\Users\\)[^\\/\r\n]+/g, '$1<user>')
    .replace(/(\/Users\/)[^/\r\n]+/g, '$1<user>')
    .replace(/(\/home\/)[^/\r\n]+/g, '$1<user>');
  const home = homeDir?.replace(/\/+$/, '');
  if (home && !home.startsWith('/home/')) {
    // The folder itself, not a longer name that starts with it ("/root" but not "/rootfs").
    const escaped = home.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    out = out.replace(new RegExp(`${escaped}(?![\\w.-])`, 'g'), '<home>');
  }
  return out;
}

export function renderLogLine(entry: RenderLogEntry): string {
  const deps =
    entry.dependencies.length === 0
      ? '(none)'
      : entry.dependencies.map((dep) => `${dep.name}[${dep.source}:${dep.status}]`).join(', ');
  const error = entry.error ? ` ERROR: ${entry.error}` : '';
  return `${entry.ts} ${entry.status.toUpperCase()} ${entry.project}/${entry.file} (${entry.kind}) deps: ${deps}${error}`;
}

export function makeReport(input: { userAgent: string; buildLogText: string; renderLog: RenderLogEntry[]; homeDir: string | null }): DiagnosticReport {
  const tail = input.buildLogText.slice(-BUILD_LOG_TAIL);
  const lines = input.renderLog.slice(0, RENDER_LOG_LINES).map(renderLogLine).join('\n');
  return {
    appVersion: APP_VERSION,
    runtime: 'desktop',
    userAgent: input.userAgent,
    buildLog: replaceUserNames(tail, input.homeDir),
    hasBuildLog: input.buildLogText !== '',
    renderLog: replaceUserNames(lines, input.homeDir),
    hasRenderLog: input.renderLog.length > 0,
  };
}

/** Eight upper-case characters: of a random UUID, else of the clock in base 36. */
export function makeReference(randomUUID: (() => string) | undefined, now: () => number = Date.now): string {
  try {
    if (randomUUID) {
      const id = randomUUID();
      if (typeof id === 'string' && id.length >= 8) return id.slice(0, 8).toUpperCase();
    }
  } catch {
    // No usable crypto facility: the clock gives the reference.
  }
  return now().toString(36).toUpperCase().slice(-8);
}

export function reportBody(reference: string, report: Pick<DiagnosticReport, 'appVersion' | 'runtime' | 'userAgent' | 'buildLog' | 'renderLog'>): string {
  const fence = '```';
  return [
    `**Reference:** ${reference}`,
    `**App version:** ${report.appVersion}`,
    `**Runtime:** ${report.runtime}`,
    `**User agent:** ${report.userAgent}`,
    '',
    '**What went wrong?** (please describe the problem)',
    '',
    '<details><summary>Build log</summary>',
    '',
    fence,
    report.buildLog || '(no build log found)',
    fence,
    '',
    '</details>',
    '',
    '<details><summary>Render log</summary>',
    '',
    fence,
    report.renderLog || '(no renders logged)',
    fence,
    '',
    '</details>',
  ].join('\n');
}

export function formUrl(reference: string, body: string): string {
  return `${ISSUE_FORM_URL}?title=${encodeURIComponent(`Diagnostic report ${reference}`)}&body=${encodeURIComponent(body)}`;
}

/** The longest tail of `text` (at least nothing) whose form address stays within the limit. */
function longestTail(text: string, fits: (kept: string) => boolean): string | null {
  if (fits(text)) return text;
  let low = 0;
  let high = text.length;
  while (low < high) {
    const mid = Math.ceil((low + high) / 2);
    if (fits(SHORTENED_NOTE + '\n' + text.slice(text.length - mid))) low = mid;
    else high = mid - 1;
  }
  const kept = SHORTENED_NOTE + '\n' + text.slice(text.length - low);
  return fits(kept) ? kept : null;
}

/** The form address within the limit: the build log, then the render log shortened from the front. */
export function fittedFormUrl(reference: string, report: DiagnosticReport): { url: string; shortened: boolean } {
  const full = formUrl(reference, reportBody(reference, report));
  if (full.length <= FORM_URL_LIMIT) return { url: full, shortened: false };
  const fitsWith = (buildLog: string, renderLog: string) =>
    formUrl(reference, reportBody(reference, { ...report, buildLog, renderLog })).length <= FORM_URL_LIMIT;
  const buildLog = longestTail(report.buildLog, (kept) => fitsWith(kept, report.renderLog));
  if (buildLog !== null) return { url: formUrl(reference, reportBody(reference, { ...report, buildLog })), shortened: true };
  const renderLog = longestTail(report.renderLog, (kept) => fitsWith(SHORTENED_NOTE, kept)) ?? SHORTENED_NOTE;
  return { url: formUrl(reference, reportBody(reference, { ...report, buildLog: SHORTENED_NOTE, renderLog })), shortened: true };
}

export interface DiagnosticSources {
  readBuildLog(): Promise<string>;
  renderLog(): RenderLogEntry[];
  homeDir(): Promise<string | null>;
  userAgent(): string;
  randomUUID?: () => string;
  /** Sends the event when analytics are active; true only when the client took it for sending. */
  sendEvent(properties: Record<string, unknown>): boolean;
}

export async function submitDiagnosticReport(sources: DiagnosticSources): Promise<SubmitResult> {
  const [buildLogText, homeDir] = await Promise.all([
    sources.readBuildLog().catch(() => ''),
    sources.homeDir().catch(() => null),
  ]);
  const report = makeReport({ userAgent: sources.userAgent(), buildLogText, renderLog: sources.renderLog(), homeDir });
  const reference = makeReference(sources.randomUUID);
  const submitted = sources.sendEvent({
    reference,
    app_version: report.appVersion,
    runtime: report.runtime,
    user_agent: report.userAgent,
    has_build_log: report.hasBuildLog,
    build_log: report.buildLog,
    has_render_log: report.hasRenderLog,
    render_log: report.renderLog,
  });
  const { url, shortened } = fittedFormUrl(reference, report);
  return { submitted, reference, fallbackUrl: url, fullBody: reportBody(reference, report), shortened };
}
