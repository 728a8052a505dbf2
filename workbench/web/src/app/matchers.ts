// The few DOM assertions the workspace component tests use.
import { expect } from 'vitest';

type Result = { pass: boolean; message: () => string };

function result(pass: boolean, what: string): Result {
  return { pass, message: () => `expected element ${pass ? 'not ' : ''}${what}` };
}

function textMatches(actual: string, expected: string | RegExp): boolean {
  return typeof expected === 'string' ? actual.replace(/\s+/g, ' ').includes(expected) : expected.test(actual);
}

expect.extend({
  toBeInTheDocument(element: Element | null): Result {
    return result(element !== null && element.ownerDocument.contains(element), 'to be in the document');
  },
  toHaveTextContent(element: Element, expected: string | RegExp): Result {
    const text = element?.textContent ?? '';
    return result(textMatches(text, expected), `to have text ${String(expected)} (has "${text}")`);
  },
  toBeDisabled(element: Element): Result {
    return result((element as HTMLButtonElement).disabled === true, 'to be disabled');
  },
  toHaveAttribute(element: Element, name: string, value?: string): Result {
    const actual = element.getAttribute(name);
    return result(value === undefined ? actual !== null : actual === value, `to have ${name}=${value} (has ${actual})`);
  },
  toHaveFocus(element: Element): Result {
    return result(element.ownerDocument.activeElement === element, `to have focus (focus is on ${element.ownerDocument.activeElement?.outerHTML.slice(0, 80)})`);
  },
  toHaveValue(element: Element, value: string): Result {
    const actual = (element as HTMLInputElement).value;
    return result(actual === value, `to have value ${value} (has ${actual})`);
  },
  toHaveDisplayValue(element: Element, text: string): Result {
    const select = element as HTMLSelectElement;
    const shown = select.selectedOptions?.[0]?.textContent ?? '';
    return result(shown === text, `to show ${text} (shows ${shown})`);
  },
  toHaveDescription(element: Element, description: string): Result {
    const ids = (element.getAttribute('aria-describedby') ?? '').split(/\s+/).filter(Boolean);
    const actual = ids.map((id) => element.ownerDocument.getElementById(id)?.textContent ?? '').join(' ');
    return result(actual === description, `to be described ${description} (is ${actual})`);
  },
  toContainElement(element: Element, other: Element): Result {
    return result(element.contains(other), 'to contain the element');
  },
});

interface DomMatchers<R = unknown> {
  toBeInTheDocument(): R;
  toHaveTextContent(expected: string | RegExp): R;
  toBeDisabled(): R;
  toHaveAttribute(name: string, value?: string): R;
  toHaveFocus(): R;
  toHaveValue(value: string): R;
  toHaveDisplayValue(text: string): R;
  toHaveDescription(description: string): R;
  toContainElement(other: Element): R;
}

declare module 'vitest' {
  // eslint-disable-next-line @typescript-eslint/no-explicit-any, @typescript-eslint/no-empty-object-type -- augments vitest's own interface
  interface Assertion<T = any> extends DomMatchers<T> {}
}
