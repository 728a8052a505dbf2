import { describe, expect, it } from 'vitest';
import React from 'react';
import { renderToStaticMarkup } from 'react-dom/server';
import type { ReactLike } from '../reactTypes';
import { SHADCN_UTILS, cnShim } from './cn';
import { MISSING_LIBRARY_CLASSES, createMissingLibraryModule } from './missing';
import { createShadcnUiModule, makeShadcnComponent } from './shadcn';

const react = React as unknown as ReactLike;

describe('cnShim', () => {
  it.each<[string, unknown[], string]>([
    ['string, object and nested array', ['a', { b: true, c: false }, [['d'], 'e']], 'a b d e'],
    ['numbers as text, zero dropped', [1, 0, 2], '1 2'],
    ['falsy values add nothing', ['', null, undefined, false, 'x'], 'x'],
    ['inherited enumerable keys count', [Object.create({ inherited: true }, { own: { value: 1, enumerable: true } })], 'own inherited'],
    ['conflicting utilities are not merged', ['p-2', 'p-4'], 'p-2 p-4'],
  ])('%s', (_why, args, expected) => {
    expect(cnShim(...args)).toBe(expected);
  });

  it('named and default import styles resolve to the same function', () => {
    expect(SHADCN_UTILS.__esModule).toBe(true);
    expect(SHADCN_UTILS.cn).toBe(cnShim);
    expect(SHADCN_UTILS.default).toBe(cnShim);
  });
});

describe('shadcn/ui shim modules', () => {
  const ui = createShadcnUiModule(() => react) as Record<string, React.ComponentType<Record<string, unknown>>>;

  it.each([
    ['Button', { className: 'x', asChild: true, children: 'Go' }, '<button class="x">Go</button>'],
    ['Card', { id: 'c', children: 'body' }, '<div id="c">body</div>'],
    ['Input', { placeholder: 'p' }, '<input placeholder="p"/>'],
    ['Badge', { children: 'b' }, '<span>b</span>'],
    ['Separator', {}, '<hr/>'],
  ])('%s renders its element with the props, asChild dropped', (name, props, html) => {
    expect(renderToStaticMarkup(React.createElement(ui[name]!, props))).toBe(html);
  });

  it('is an ES module without a default; components are made once per name', () => {
    const mod = ui as unknown as Record<string | symbol, unknown>;
    expect(mod.__esModule).toBe(true);
    expect(mod.default).toBeUndefined();
    expect(mod[Symbol.iterator]).toBeUndefined();
    expect(ui.Button).toBe(ui.Button);
    expect((ui.Button as { displayName?: string }).displayName).toBe('Shadcn(Button)');
  });

  it('forwards the ref', () => {
    const ref = React.createRef<HTMLButtonElement>();
    const Button = makeShadcnComponent(react, 'Button') as React.ComponentType<{ ref: unknown }>;
    expect(renderToStaticMarkup(React.createElement(Button, { ref }))).toBe('<button></button>');
  });
});

describe('missing-library module', () => {
  it('renders a box naming the module and member; not an ES module', () => {
    const mod = createMissingLibraryModule(() => react, 'left-pad') as Record<string, React.ComponentType>;
    expect((mod as unknown as { __esModule: boolean }).__esModule).toBe(false);
    expect(renderToStaticMarkup(React.createElement(mod.Pad!))).toBe(
      `<div class="${MISSING_LIBRARY_CLASSES}">Missing Library: left-pad.Pad</div>`,
    );
  });
});
