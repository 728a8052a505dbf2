/**
 * The cards' time format, made once per page: a formatter costs more than the rest of a card,
 * and the page's first one some 15 ms more (the locale's data), so the folder's early list read
 * makes it as its answer arrives, while the page's own code may still be loading, instead of
 * the first card in the first render.
 */
let format: Intl.DateTimeFormat | null = null;

export function cardTimeFormat(): Intl.DateTimeFormat {
  format ??= new Intl.DateTimeFormat(undefined, { month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit' });
  return format;
}
