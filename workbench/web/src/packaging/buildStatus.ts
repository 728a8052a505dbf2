/** The states of an installer build and how the packaging panel names them. */
import type { ValidationResult } from './packagingSettings';

export const BuildStatus = Object.freeze({
  IDLE: 'idle',
  PREPARING: 'preparing',
  INSTALLING: 'installing',
  BUILDING: 'building',
  MOVING: 'moving',
  SUCCESS: 'success',
  ERROR: 'error',
} as const);

export type BuildStatus = (typeof BuildStatus)[keyof typeof BuildStatus];

const RUNNING: ReadonlySet<string> = new Set([
  BuildStatus.PREPARING,
  BuildStatus.INSTALLING,
  BuildStatus.BUILDING,
  BuildStatus.MOVING,
]);

export function isRunningStatus(status: BuildStatus): boolean {
  return RUNNING.has(status);
}

/** The status a progress entry's phase sets, or null for phases that leave it ("init", "success", ...). */
export function statusForPhase(phase: unknown): BuildStatus | null {
  return typeof phase === 'string' && RUNNING.has(phase) ? (phase as BuildStatus) : null;
}

const LABELS: Record<Exclude<BuildStatus, 'idle'>, string> = {
  preparing: 'Staging\u2026',
  installing: 'Stamping\u2026',
  building: 'Building installer\u2026',
  moving: 'Finalizing\u2026',
  success: 'Installer ready',
  error: 'Build failed',
};

export function buildStatusLabel(status: BuildStatus, validation: ValidationResult): string {
  if (status !== BuildStatus.IDLE) return LABELS[status];
  if (validation.valid) return 'Ready';
  const n = validation.errors.length;
  return `${n} ${n === 1 ? 'error' : 'errors'}`;
}

export type StatusTone = 'success' | 'error' | 'neutral';

/** The fields stay editable during a build, so a running build can show the error tone. */
export function buildStatusTone(status: BuildStatus, validation: ValidationResult): StatusTone {
  if (status === BuildStatus.SUCCESS) return 'success';
  if (status === BuildStatus.ERROR || !validation.valid) return 'error';
  return 'neutral';
}
