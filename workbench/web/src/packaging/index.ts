export {
  BUNDLE_ID_PATTERN,
  PACKAGING_MESSAGES,
  defaultPackaging,
  normalizePackaging,
  validatePackaging,
} from './packagingSettings';
export type { PackagingSettings, ValidationResult } from './packagingSettings';
