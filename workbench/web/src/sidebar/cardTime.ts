/** What a card's time shows: the local month, day and time of day. */
export const CARD_TIME_OPTIONS: Intl.DateTimeFormatOptions = { month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit' };

/**
 * The cards' time format, made once per page: a formatter costs more than the rest of a card,
 * so the folder's early list read makes it as its answer arrives instead of the first card in
 * the first render. The engine's one-time set-up of the locale's data, which the page's first
 * formatter would wait for, is done at the head of the page on another thread
 * (`startup/localeWarmUpScript.ts`).
 */
let format: Intl.DateTimeFormat | null = null;

export function cardTimeFormat(): Intl.DateTimeFormat {
  format ??= new Intl.DateTimeFormat(undefined, CARD_TIME_OPTIONS);
  return format;
}
