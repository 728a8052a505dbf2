// Makes search index entries beside the page: over a large library they take seconds of work
// that would otherwise hold up the page's main thread while it starts and the user types.
import { makeEntry } from './searchEntry';
import type { EntryReply, EntryRequest } from './entryMessages';

interface EntryScope {
  postMessage(message: EntryReply, transfer: Transferable[]): void;
  onmessage: ((event: MessageEvent<EntryRequest>) => void) | null;
}

const scope = self as unknown as EntryScope;

scope.onmessage = ({ data: { id, texts } }) => {
  const entries = texts.map(([name, code]) => makeEntry(name, code));
  scope.postMessage(
    { id, entries },
    entries.flatMap((entry) => [entry.ascii.buffer, entry.signature.buffer]),
  );
};
