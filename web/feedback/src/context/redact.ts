// Personal data and credentials removed from what a report carries, and host-chosen patterns
// removed from the page address.

const PII_RULES: ReadonlyArray<readonly [RegExp, string]> = [
  [/\b(?:sk_live|sk_test|pk_live|pk_test|api)[_-]?key[=:]\s*[A-Za-z0-9]{20,}/gi, '[API_KEY]'],
  [/AKIA[0-9A-Z]{16}/g, '[AWS_KEY]'],
  [/bearer\s+[A-Za-z0-9._-]{20,}/gi, '[TOKEN]'],
  [/\b[0-9a-fA-F]{32,}\b/g, '[TOKEN]'],
  [/\b\d{4}[-\s]?\d{4}[-\s]?\d{4}[-\s]?\d{1,7}\b/g, '[CARD]'],
  [/\b\d{3}[-\s]?\d{2}[-\s]?\d{4}\b/g, '[SSN]'],
  [/[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}/g, '[EMAIL]'],
  [/password[=:]\s*\S+/gi, 'password=[REDACTED]'],
  [/(?:(?:\+1|1)[-.\s]?)?(?:(?:\(\d{3}\)|\d{3})[-.\s]?)?\d{3}[-.\s]?\d{4}/g, '[PHONE]'],
];

export function redactPii(text: string): string;
export function redactPii(text: string | undefined): string | undefined;
export function redactPii(text: string | undefined): string | undefined {
  if (!text) return text;
  return PII_RULES.reduce((current, [pattern, replacement]) => current.replace(pattern, replacement), text);
}

export type RedactPattern = string | RegExp;

export function redactUrl(address: string, patterns?: readonly RedactPattern[]): string {
  if (!patterns || patterns.length === 0) return address;
  return patterns.reduce<string>((current, pattern) => current.replace(pattern, '[REDACTED]'), address);
}

/** The text by which a click step names its target: tag, id, classes and the start of its text. */
export function describeElement(element: Element): string {
  let description = element.tagName.toLowerCase();
  if (element.id) description += `#${element.id}`;
  const classes = (element as HTMLElement).className;
  if (typeof classes === 'string') {
    const names = classes.split(' ').filter(Boolean);
    if (names.length > 0) description += `.${names.join('.')}`;
  }
  const text = (element.textContent ?? '').slice(0, 30).trim();
  if (text) description += ` "${text}${text.length === 30 ? '...' : ''}"`;
  return description;
}
