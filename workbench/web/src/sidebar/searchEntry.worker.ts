// Makes search index entries beside the page: over a large library they take seconds of work
// that would otherwise hold up the page's main thread while it starts and the user types.
import { makeEntry } from './searchEntry';
import { packEntries, type EntryReply, type EntryRequest } from './entryMessages';

interface EntryScope {
  postMessage(message: EntryReply, transfer: Transferable[]): void;
  onmessage: ((event: MessageEvent<EntryRequest>) => void) | null;
}

const scope = self as unknown as EntryScope;

scope.onmessage = ({ data: { id, texts } }) => {
  const entries = packEntries(texts.map(([name, code]) => makeEntry(name, code)));
  scope.postMessage({ id, entries }, [entries.words.buffer, entries.shifts.buffer, entries.folds.buffer]);
};
