// Signs of trouble on the page that the widget offers a bug report for. None of them changes the
// page's own handling of clicks, input, submissions or console output.
import { useEffect, useRef } from 'react';
import { wrapConsoleError } from '../context/recorders';

export type ProactiveDetection =
  | { kind: 'rageClick'; target: string; count: number }
  | { kind: 'errorBurst'; count: number; lastMessage: string }
  | { kind: 'abandonedFlow'; lastChars: number };

interface DetectorOptions {
  enabled: boolean;
  onDetect: (detection: ProactiveDetection) => void;
}

function useLatest<T>(value: T) {
  const ref = useRef(value);
  ref.current = value;
  return ref;
}

export function rageTarget(element: Element | null): string {
  if (!element) return 'unknown';
  let target = element.tagName.toLowerCase();
  if (element.id) target += `#${element.id}`;
  const classes = (element as HTMLElement).className;
  if (typeof classes === 'string') {
    const names = classes.split(/\s+/).filter(Boolean).slice(0, 2);
    if (names.length > 0) target += `.${names.join('.')}`;
  }
  return target;
}

export function useRageClickDetector({ enabled, onDetect, threshold = 4, windowMs = 1500 }: DetectorOptions & { threshold?: number; windowMs?: number }) {
  const detect = useLatest(onDetect);
  useEffect(() => {
    if (!enabled) return;
    let last: EventTarget | null = null;
    let times: number[] = [];
    const onClick = (event: MouseEvent) => {
      const now = performance.now();
      if (event.target !== last) {
        last = event.target;
        times = [now];
        return;
      }
      times = times.filter((time) => now - time <= windowMs);
      times.push(now);
      if (times.length >= threshold) {
        const count = times.length;
        times = [];
        detect.current({ kind: 'rageClick', target: rageTarget(event.target instanceof Element ? event.target : null), count });
      }
    };
    document.addEventListener('click', onClick, true);
    return () => document.removeEventListener('click', onClick, true);
  }, [enabled, threshold, windowMs, detect]);
}

function burstText(args: unknown[]): string {
  return args
    .map((arg) => (typeof arg === 'string' ? arg : arg instanceof Error ? arg.message : ''))
    .join(' ')
    .slice(0, 200);
}

export function useErrorBurstDetector({ enabled, onDetect, threshold = 3, windowMs = 10_000 }: DetectorOptions & { threshold?: number; windowMs?: number }) {
  const detect = useLatest(onDetect);
  useEffect(() => {
    if (!enabled) return;
    let times: number[] = [];
    let fired = false;
    return wrapConsoleError((args) => {
      const now = performance.now();
      times = times.filter((time) => now - time <= windowMs);
      times.push(now);
      if (!fired && times.length >= threshold) {
        fired = true;
        detect.current({ kind: 'errorBurst', count: times.length, lastMessage: burstText(args) });
      }
    });
  }, [enabled, threshold, windowMs, detect]);
}

function countsAsTyping(target: EventTarget | null): target is HTMLElement {
  if (!(target instanceof HTMLElement)) return false;
  if (target.closest('[data-corvel-feedback]')) return false;
  const dialog = target.closest('[role="dialog"], [role="alertdialog"], dialog');
  if (dialog) {
    const label = dialog.getAttribute('aria-label') ?? (dialog.getAttribute('aria-labelledby') ? document.getElementById(dialog.getAttribute('aria-labelledby')!)?.textContent : '') ?? '';
    if (/feedback/i.test(label)) return false;
  }
  if (target instanceof HTMLInputElement && (target.type === 'password' || target.type === 'hidden')) return false;
  return true;
}

export function useAbandonedFlowDetector({ enabled, onDetect, minChars = 30 }: DetectorOptions & { minChars?: number }) {
  const detect = useLatest(onDetect);
  useEffect(() => {
    if (!enabled) return;
    let longest = 0;
    let fired = false;
    const onInput = (event: Event) => {
      if (!countsAsTyping(event.target)) return;
      const target = event.target as HTMLInputElement;
      const length = typeof target.value === 'string' ? target.value.length : (target.textContent ?? '').length;
      longest = Math.max(longest, length);
    };
    const onSubmit = () => {
      longest = 0;
    };
    const onLeave = () => {
      if (fired || longest < minChars) return;
      fired = true;
      detect.current({ kind: 'abandonedFlow', lastChars: longest });
    };
    document.addEventListener('input', onInput, true);
    document.addEventListener('submit', onSubmit, true);
    window.addEventListener('popstate', onLeave);
    window.addEventListener('beforeunload', onLeave);
    return () => {
      document.removeEventListener('input', onInput, true);
      document.removeEventListener('submit', onSubmit, true);
      window.removeEventListener('popstate', onLeave);
      window.removeEventListener('beforeunload', onLeave);
    };
  }, [enabled, minChars, detect]);
}

export interface PromptTexts {
  title: string;
  message: string;
  bugTitle: string;
  bugDescription: string;
}

export function promptTexts(detection: ProactiveDetection): PromptTexts {
  switch (detection.kind) {
    case 'rageClick':
      return {
        title: 'Something not working?',
        message: `We noticed a few clicks on "${detection.target}". If it's broken, tell us and we'll take a look.`,
        bugTitle: `Clicks on ${detection.target} don't seem to work`,
        bugDescription: `I tried clicking ${detection.target} multiple times with no response.`,
      };
    case 'errorBurst':
      return {
        title: 'Something seems off',
        message: "We caught a few errors in the background. If something just broke for you, we'd love to know.",
        bugTitle: 'Multiple errors on the page',
        bugDescription: `Several errors fired in quick succession. Last message: "${detection.lastMessage || 'unknown'}".`,
      };
    case 'abandonedFlow':
      return {
        title: "Don't lose your work",
        message: "Looks like you started something but didn't finish. Want to tell us what got in the way?",
        bugTitle: "I started a form but couldn't finish it",
        bugDescription: `I had typed about ${detection.lastChars} characters before giving up.`,
      };
  }
}
