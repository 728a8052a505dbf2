/**
 * The first date formatter a web process makes sets up the engine's locale and time-zone data
 * first: some 20-40 ms, which the start's first render waited for (the cards' times). That
 * set-up is shared by the whole process, so a small script at the head of the page has a worker
 * make the cards' formatter once, on its own thread while the page loads; the page's own
 * formatter then takes about a millisecond.
 *
 * The page's build turns `localeWarmUpScript()` into the inline script.
 */
import { CARD_TIME_OPTIONS } from '../sidebar/cardTime';

/** What the worker runs: the cards' formatter made and used once, then word that it is done. */
export function localeWarmUpWorkerSource(): string {
  return `new Intl.DateTimeFormat(undefined, ${JSON.stringify(CARD_TIME_OPTIONS)}).format(0); postMessage(0);`;
}

/** The script's text: a page that cannot start the worker skips the warm-up; the worker ends once it is done. */
export function localeWarmUpScript(): string {
  return `(function () {
  try {
    var url = URL.createObjectURL(new Blob([${JSON.stringify(localeWarmUpWorkerSource())}], { type: 'text/javascript' }));
    var worker = new Worker(url);
    worker.onmessage = worker.onerror = function () {
      worker.terminate();
      URL.revokeObjectURL(url);
    };
  } catch (e) {}
})();`;
}
