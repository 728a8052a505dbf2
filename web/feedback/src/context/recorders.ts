// The recorders that give a report its context: console errors, failed requests, clicks and
// history navigation. Each installs itself while the widget is mounted and, on removal, puts the
// original back only when its own replacement is still in place, so a wrapper that another
// script installed later is never torn out.
import type { Breadcrumb, ConsoleErrorEntry, NetworkErrorEntry } from '../records';
import { describeElement, redactPii } from './redact';

type Sink<T> = (entry: T) => void;

function argumentText(value: unknown): string {
  if (typeof value === 'string') return value;
  if (value instanceof Error) return value.message;
  try {
    const json = JSON.stringify(value);
    return json === undefined ? String(value) : json;
  } catch {
    // Self-referring structures, big integers: still a line, never a failing console call.
    try {
      return String(value);
    } catch {
      return '[unprintable]';
    }
  }
}

export function consoleErrorEntry(args: unknown[], now = new Date()): ConsoleErrorEntry {
  const entry: ConsoleErrorEntry = { message: redactPii(args.map(argumentText).join(' ')), timestamp: now.toISOString() };
  if (args[0] instanceof Error && args[0].stack) entry.stack = redactPii(args[0].stack);
  return entry;
}

/** Replaces `console.error`; `onCall` sees every call's arguments. Returns the removal. */
export function wrapConsoleError(onCall: (args: unknown[]) => void): () => void {
  const original = console.error;
  const replacement = function (this: unknown, ...args: unknown[]) {
    try {
      onCall(args);
    } catch {
      // recording never changes what the page's console call does
    }
    return original.apply(this === undefined ? console : this, args);
  };
  console.error = replacement;
  return () => {
    if (console.error === replacement) console.error = original;
  };
}

export function recordConsoleErrors(sink: Sink<ConsoleErrorEntry>): () => void {
  return wrapConsoleError((args) => sink(consoleErrorEntry(args)));
}

function requestAddress(input: RequestInfo | URL): string {
  if (typeof input === 'string') return input;
  if (input instanceof URL) return input.href;
  return input.url;
}

export function endpointOf(address: string): string {
  try {
    return new URL(address, window.location.origin).pathname;
  } catch {
    return address.split('?')[0];
  }
}

export function recordFailedRequests(sink: Sink<NetworkErrorEntry>): () => void {
  const original = window.fetch;
  const replacement = async function (this: unknown, input: RequestInfo | URL, init?: RequestInit): Promise<Response> {
    const endpoint = endpointOf(requestAddress(input));
    const method = init?.method ?? 'GET';
    const started = performance.now();
    const elapsed = () => Math.round(performance.now() - started);
    let response: Response;
    try {
      response = await original.call(window, input, init);
    } catch (error) {
      sink({ endpoint, status: 0, method, duration: elapsed(), timestamp: new Date().toISOString() });
      throw error;
    }
    if (!response.ok) {
      const entry: NetworkErrorEntry = { endpoint, status: response.status, method, duration: elapsed(), timestamp: new Date().toISOString() };
      const requestId = response.headers.get('x-request-id');
      if (requestId) entry.requestId = requestId;
      sink(entry);
    }
    return response;
  };
  window.fetch = replacement;
  return () => {
    if (window.fetch === replacement) window.fetch = original;
  };
}

export function recordSteps(sink: Sink<Breadcrumb>): () => void {
  const onClick = (event: MouseEvent) => {
    if (event.target instanceof Element) {
      sink({ type: 'click', target: redactPii(describeElement(event.target)), timestamp: new Date().toISOString() });
    }
  };
  const onPopState = () => sink({ type: 'navigation', target: window.location.pathname, timestamp: new Date().toISOString() });
  document.addEventListener('click', onClick, true);
  window.addEventListener('popstate', onPopState);
  return () => {
    document.removeEventListener('click', onClick, true);
    window.removeEventListener('popstate', onPopState);
  };
}
