import { ESM_CDN_BASE_URL } from '@quillo/common/settings';

function cdnHost(base: string): string {
  try {
    return new URL(base).host;
  } catch {
    return '';
  }
}

const ESM_CDN_SOURCE = `cdn:${cdnHost(ESM_CDN_BASE_URL)}`;

const LABELS: Record<string, string> = {
  vendor: 'vendored',
  runtime: 'runtime',
  'shadcn-shim': 'shadcn shim',
  'cn-shim': 'cn shim',
};

/** How the render-log dialog names where a dependency came from. */
export function sourceLabel(source: string, esmCdnSource: string = ESM_CDN_SOURCE): string {
  if (Object.prototype.hasOwnProperty.call(LABELS, source)) return LABELS[source];
  if (source === esmCdnSource && source.length > 'cdn:'.length) return source.slice('cdn:'.length);
  return source;
}
