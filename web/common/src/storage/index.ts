// Per-canvas storage: the local-storage facade and the IndexedDB key-value API, installed on the
// frame's window for each render and injected as source text into nested HTML documents.
import { installNamespacedStorage } from './namespacedStorage';
import { installQuilloStorage } from './quilloStorage';
import { installHostBackedStorage, type HostBackedStorageConfig } from './hostBackedStorage';

export * from './keys';
export { installNamespacedStorage } from './namespacedStorage';
export { installQuilloStorage, type QuilloStorage, type QuilloDesk, type QuilloStorageTarget } from './quilloStorage';
export { installHostBackedStorage, DEFAULT_STORAGE_TIMEOUT_MS, type HostBackedStorageConfig, type StoragePost } from './hostBackedStorage';

/** A JSON literal that is also safe inside an HTML script element. */
export function scriptJsonLiteral(value: unknown): string {
  return JSON.stringify(value).replace(/</g, '\\u003c').replace(/\u2028/g, '\\u2028').replace(/\u2029/g, '\\u2029');
}
const scriptStringLiteral = (value: string): string => scriptJsonLiteral(value);

/**
 * Script text that installs both mechanisms in the document it runs in: the facade with
 * `prefix`, then the key-value API under `namespace`.
 */
export function storageShimSource(prefix: string, namespace: string): string {
  return (
    `(${installNamespacedStorage.toString()})(${scriptStringLiteral(prefix)});\n` +
    `(${installQuilloStorage.toString()})(${scriptStringLiteral(namespace)});`
  );
}

/** The shim as a script element's markup, to put in front of a page's own markup. */
export function storageShimMarkup(prefix: string, namespace: string): string {
  return `<script>${storageShimSource(prefix, namespace)}</script>`;
}

/**
 * Script text for a nested document whose storage lives in the host page: the facade starts
 * from `config.items`, and writes and key-value calls go to the parent (the frame page), which
 * relays them to its host.
 */
export function hostBackedShimSource(config: HostBackedStorageConfig): string {
  return `(${installHostBackedStorage.toString()})(${scriptJsonLiteral(config)});`;
}

export function hostBackedShimMarkup(config: HostBackedStorageConfig): string {
  return `<script>${hostBackedShimSource(config)}</script>`;
}

/** Installs both mechanisms on `window` (the frame's own window). */
export function installCanvasStorage(prefix: string, namespace: string): void {
  installNamespacedStorage(prefix);
  installQuilloStorage(namespace);
}
