// Per-canvas storage: the local-storage facade and the IndexedDB key-value API, installed on the
// frame's window for each render and injected as source text into nested HTML documents.
import { installNamespacedStorage } from './namespacedStorage';
import { installQuilloStorage } from './quilloStorage';

export * from './keys';
export { installNamespacedStorage } from './namespacedStorage';
export { installQuilloStorage, type QuilloStorage, type QuilloDesk } from './quilloStorage';

/** A JSON string literal that is also safe inside an HTML script element. */
function scriptStringLiteral(value: string): string {
  return JSON.stringify(value).replace(/</g, '\\u003c').replace(/\u2028/g, '\\u2028').replace(/\u2029/g, '\\u2029');
}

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

/** Installs both mechanisms on `window` (the frame's own window). */
export function installCanvasStorage(prefix: string, namespace: string): void {
  installNamespacedStorage(prefix);
  installQuilloStorage(namespace);
}
