import { describe, expect, it } from 'vitest';
import { describeElement, redactPii, redactUrl } from './redact';

describe('redactPii', () => {
  it.each([
    ['mail me at jane.doe+x@example.co.uk today', 'mail me at [EMAIL] today'],
    ['call 555-123-4567 or (555) 123 4567', 'call [PHONE] or [PHONE]'],
    ['build 1234567 failed', 'build [PHONE] failed'],
    ['card 4111 1111 1111 1111 declined', 'card [CARD] declined'],
    ['at 1765843200000 ms', 'at [CARD] ms'],
    ['ssn 123-45-6789', 'ssn [SSN]'],
    ['on 2026-12-15 it broke', 'on 2026-12-15 it broke'],
    ['login password=hunter2! now', 'login password=[REDACTED] now'],
    ['PASSWORD: swordfish', 'password=[REDACTED]'],
    ['header Bearer abcdefghijklmnopqrstuvwxyz.123', 'header [TOKEN]'],
    ['hash 0123456789abcdef0123456789ABCDEF end', 'hash [TOKEN] end'],
    ['api_key=ABCDEFGHIJKLMNOPQRSTUV1234', '[API_KEY]'],
    ['sk_live_key: abcdefghij0123456789XYZ', '[API_KEY]'],
    ['id AKIAABCDEFGHIJKLMNOP used', 'id [AWS_KEY] used'],
  ])('%s', (input, expected) => expect(redactPii(input)).toBe(expected));

  it('leaves empty and absent texts as they are', () => {
    expect(redactPii('')).toBe('');
    expect(redactPii(undefined)).toBeUndefined();
  });
});

describe('redactUrl', () => {
  it('replaces a text at its first occurrence and a pattern as its flags say', () => {
    expect(redactUrl('https://a.test/u/42/u/42?t=1', ['42', /t=\d+/g])).toBe('https://a.test/u/[REDACTED]/u/42?[REDACTED]');
    expect(redactUrl('https://a.test/x', [])).toBe('https://a.test/x');
  });
});

describe('describeElement', () => {
  const element = (html: string) => {
    const host = document.createElement('div');
    host.innerHTML = html;
    return host.firstElementChild!;
  };
  it.each([
    ['<button id="save" class="btn  primary">Save changes</button>', 'button#save.btn.primary "Save changes"'],
    ['<p>' + 'x'.repeat(40) + '</p>', `p "${'x'.repeat(30)}..."`],
    ['<span>   </span>', 'span'],
  ])('%s', (html, expected) => expect(describeElement(element(html))).toBe(expected));
});
