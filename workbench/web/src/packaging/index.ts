export {
  BUNDLE_ID_PATTERN,
  PACKAGING_MESSAGES,
  defaultPackaging,
  normalizePackaging,
  validatePackaging,
} from './packagingSettings';
export type { PackagingSettings, ValidationResult } from './packagingSettings';
export { appBaseName, manifestFromCanvas, manifestText, packageSlug } from './manifest';
export type { PackagedAppManifest, PackagedCanvas } from './manifest';
export { pngToIco } from './pngToIco';
export { buildNsisScript } from './nsisScript';
export { PACKAGING_RESOURCES, resolvePackagingResource } from './resources';
export { packagingCacheDir, stagePackage } from './stagePackage';
export type { PackageStep, StagedPackage } from './stagePackage';
export { BUILD_LOG_NAME, openBuildLog } from './buildLog';
export { BUILD_ERROR_PATTERNS, buildErrorHint } from './buildHints';
export { BuildStatus, buildStatusLabel, buildStatusTone, isRunningStatus } from './buildStatus';
export type { StatusTone } from './buildStatus';
export { abortBuild, runBuild } from './runBuild';
export type { BuildResult, ProgressEntry } from './runBuild';
export { createInstallerBuild, MAX_LOG_LINES } from './installerBuild';
export type { InstallerBuild, InstallerBuildState, BuildLogLine } from './installerBuild';
export { useInstallerBuild } from './useInstallerBuild';
export type { UseInstallerBuild } from './useInstallerBuild';
