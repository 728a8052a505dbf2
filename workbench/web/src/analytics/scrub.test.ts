import { describe, expect, it } from 'vitest';
import type { CaptureResult } from 'posthog-js';
import { ANALYTICS_EVENTS, isAnalyticsEventName } from './events';
import { SCRUBBED_KEYS, filterOutgoingEvent, scrubAnalyticsProps } from './scrub';

describe('event table', () => {
  it('holds the 22 names, keyed by the name in upper case, frozen', () => {
    const entries = Object.entries(ANALYTICS_EVENTS);
    expect(entries).toHaveLength(22);
    for (const [key, name] of entries) expect(key).toBe(name.toUpperCase());
    expect(Object.isFrozen(ANALYTICS_EVENTS)).toBe(true);
    expect(ANALYTICS_EVENTS.DIAGNOSTIC_REPORT).toBe('diagnostic_report');
  });

  it.each([
    ['app_launched', true],
    ['canvas_error_boundary', true],
    ['APP_LAUNCHED', false],
    ['$pageview', false],
    [undefined, false],
  ])('isAnalyticsEventName(%j) is %s', (name, expected) => {
    expect(isAnalyticsEventName(name)).toBe(expected);
  });
});

describe('scrubAnalyticsProps', () => {
  it('removes exactly the 17 keys, with their letter case', () => {
    expect([...SCRUBBED_KEYS].sort()).toEqual(
      [
        'code', 'canvas_code', 'editCode', 'file_path', 'filePath', 'path', 'name', 'canvas_name', 'app_name',
        'appName', 'window_title', 'windowTitle', 'bundle_id', 'bundleId', 'icon_path', 'iconPath', 'email',
      ].sort(),
    );
    const every = Object.fromEntries([...SCRUBBED_KEYS].map((key) => [key, 'secret']));
    expect(scrubAnalyticsProps({ ...every, size: 'm' })).toEqual({ size: 'm' });
  });

  it.each<[string, unknown, unknown]>([
    ['a name is dropped, the size kept', { name: 'Budget.jsx', size: 'm' }, { size: 'm' }],
    ['nested objects are scrubbed', { meta: { path: '/home/ana/x', ok: true } }, { meta: { ok: true } }],
    ['at every depth', { a: { b: { c: { email: 'a@b.c', d: 1 } } } }, { a: { b: { c: { d: 1 } } } }],
    ['lists pass unchanged, objects inside included', { items: [{ name: 'x' }, { code: 'y' }] }, { items: [{ name: 'x' }, { code: 'y' }] }],
    ['lists inside nested objects too', { meta: { list: [{ path: 'p' }], name: 'n' } }, { meta: { list: [{ path: 'p' }] } }],
    ['other letter cases are kept', { Name: 'a', EMAIL: 'b', Code: 'c', apppath: 'd' }, { Name: 'a', EMAIL: 'b', Code: 'c', apppath: 'd' }],
    ['similar keys are kept', { name_length: 3, has_code: true, paths: 2 }, { name_length: 3, has_code: true, paths: 2 }],
    ['values of other types stay', { n: 1, b: false, z: null, s: 'x' }, { n: 1, b: false, z: null, s: 'x' }],
    ['an empty object', {}, {}],
    ['undefined', undefined, {}],
    ['null', null, {}],
    ['a list', [{ a: 1 }], {}],
    ['a text', 'name', {}],
    ['a number', 7, {}],
  ])('%s', (_why, input, expected) => {
    expect(scrubAnalyticsProps(input)).toEqual(expected);
  });

  it('returns new objects and leaves the input alone', () => {
    const input = { meta: { name: 'n', ok: 1 }, list: [1] };
    const out = scrubAnalyticsProps(input);
    expect(out).not.toBe(input);
    expect(out.meta).not.toBe(input.meta);
    expect(out.list).toBe(input.list);
    expect(input.meta.name).toBe('n');
  });

  it('keeps a "__proto__" key as plain data', () => {
    const out = scrubAnalyticsProps(JSON.parse('{"__proto__":{"name":"x","polluted":true},"ok":1}'));
    expect(Object.getPrototypeOf(out)).toBe(Object.prototype);
    expect(Object.getOwnPropertyDescriptor(out, '__proto__')?.value).toEqual({ polluted: true });
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
  });
});

describe('filterOutgoingEvent', () => {
  const event = (properties: unknown) => ({ uuid: 'u', event: 'canvas_saved', properties }) as unknown as CaptureResult;

  it('blanks the address and drops the page-address properties, returning the same event', () => {
    const given = event({
      size: 'm',
      $ip: '203.0.113.9',
      $current_url: 'quillo://app/index.html',
      $pathname: '/index.html',
      $referrer: '$direct',
      $referring_domain: '$direct',
      $host: 'app',
      $session_entry_url: 'quillo://app/index.html',
      $session_entry_pathname: '/index.html',
      $session_entry_referrer: '$direct',
      $session_entry_referring_domain: '$direct',
      $session_entry_host: 'app',
      $lib: 'web',
    });
    const out = filterOutgoingEvent(given);
    expect(out).toBe(given);
    expect(out!.properties).toEqual({ size: 'm', $ip: null, $lib: 'web' });
  });

  it('gives an event without properties an object with a blank address', () => {
    expect(filterOutgoingEvent(event(undefined))!.properties).toEqual({ $ip: null });
  });

  it('passes a dropped event on as dropped', () => {
    expect(filterOutgoingEvent(null)).toBeNull();
  });
});
