// Where the workbench's diagnostic report comes from: the build-log file in the cache folder, the
// render load log, the home folder (for the user-name rule), and the analytics client.
import { clipboard, fs, path } from '@quillo/common/pageApi/index';
import { captureEvent } from '../analytics';
import { getLoadLog } from '../loadLog';
import { BUILD_LOG_NAME, packagingCacheDir } from '../packaging';
import type { DiagnosticSources } from './diagnosticReport';

export const workbenchDiagnosticSources: DiagnosticSources = {
  readBuildLog: async () => fs.readTextFile((await packagingCacheDir()).cache + BUILD_LOG_NAME),
  renderLog: getLoadLog,
  homeDir: () => path.homeDir(),
  userAgent: () => (typeof navigator === 'undefined' ? 'unknown' : navigator.userAgent),
  randomUUID:
    typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function' ? () => crypto.randomUUID() : undefined,
  sendEvent: (properties) => captureEvent('diagnostic_report', properties),
};

export async function copyToClipboard(text: string): Promise<void> {
  await clipboard.writeText(text);
}
