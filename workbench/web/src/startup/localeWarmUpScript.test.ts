import { afterEach, describe, expect, it, vi } from 'vitest';
import { CARD_TIME_OPTIONS } from '../sidebar/cardTime';
import { localeWarmUpScript, localeWarmUpWorkerSource } from './localeWarmUpScript';

/** A worker that records what it was made from and how it ended. */
class FakeWorker {
  static made: FakeWorker[] = [];
  onmessage: (() => void) | null = null;
  onerror: (() => void) | null = null;
  terminated = false;
  constructor(readonly url: string) {
    FakeWorker.made.push(this);
  }
  terminate() {
    this.terminated = true;
  }
}

/** A blob that keeps its text. */
class FakeBlob {
  constructor(readonly parts: string[]) {}
}

const blobs = new Map<string, FakeBlob>();
function stubPage(worker: unknown) {
  FakeWorker.made = [];
  blobs.clear();
  vi.stubGlobal('Worker', worker);
  vi.stubGlobal('Blob', FakeBlob);
  vi.stubGlobal('URL', {
    createObjectURL: (blob: FakeBlob) => {
      const url = `blob:quillo://app/${blobs.size}`;
      blobs.set(url, blob);
      return url;
    },
    revokeObjectURL: (url: string) => blobs.delete(url),
  });
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("the locale warm-up at the head of the page", () => {
  it("has a worker make the cards' own time format once, and ends the worker and its blob when it is done", () => {
    stubPage(FakeWorker);
    new Function(localeWarmUpScript())();
    const [worker] = FakeWorker.made;
    const source = blobs.get(worker.url)!.parts.join('');
    expect(source).toBe(localeWarmUpWorkerSource());

    const made: unknown[][] = [];
    vi.stubGlobal('Intl', {
      DateTimeFormat: class {
        constructor(...args: unknown[]) {
          made.push(args);
        }
        format = () => '';
      },
    });
    const posted = vi.fn();
    new Function('postMessage', source)(posted);
    expect(made).toEqual([[undefined, CARD_TIME_OPTIONS]]);
    expect(posted).toHaveBeenCalledOnce();

    worker.onmessage!();
    expect(worker.terminated).toBe(true);
    expect(blobs.size).toBe(0);
  });

  it.each([
    ['a page without workers', undefined],
    [
      'a page that may not start one',
      function refused() {
        throw new Error('SecurityError');
      },
    ],
  ])('is skipped, without an error, in %s', (_case, worker) => {
    stubPage(worker);
    expect(() => new Function(localeWarmUpScript())()).not.toThrow();
    expect(FakeWorker.made).toHaveLength(0);
  });
});
