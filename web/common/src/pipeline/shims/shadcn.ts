// Stand-ins for shadcn/ui components: those are source files copied into a project, not a
// package a CDN could serve, so each export becomes a plain element with the props passed on.
// Radix behaviours (merging into a child element, portals) are not reproduced.
import type { ReactLike } from '../reactTypes';

export const SHADCN_TAGS: Readonly<Record<string, string>> = {
  Button: 'button',
  Input: 'input',
  Textarea: 'textarea',
  Label: 'label',
  Badge: 'span',
  Separator: 'hr',
  Switch: 'button',
  Slider: 'input',
  Avatar: 'span',
  Skeleton: 'div',
  Checkbox: 'input',
};

export function shadcnTagFor(exportName: string): string {
  return Object.prototype.hasOwnProperty.call(SHADCN_TAGS, exportName) ? SHADCN_TAGS[exportName]! : 'div';
}

export function makeShadcnComponent(React: ReactLike, exportName: string): unknown {
  const tag = shadcnTagFor(exportName);
  const component = React.forwardRef((props, ref) => {
    const { asChild: _asChild, children, ...rest } = props;
    return React.createElement(tag, { ...rest, ref }, children);
  });
  component.displayName = `Shadcn(${exportName})`;
  return component;
}

/**
 * A shim module for one path under `@/components/ui/`: every named export is a component, made
 * once and then reused so React sees a stable type across renders.
 */
export function createShadcnUiModule(getReact: () => ReactLike): object {
  const components = new Map<string, unknown>();
  return new Proxy(Object.create(null) as object, {
    get(_target, key) {
      if (key === '__esModule') return true;
      if (typeof key !== 'string' || key === 'default') return undefined;
      let component = components.get(key);
      if (component === undefined) {
        component = makeShadcnComponent(getReact(), key);
        components.set(key, component);
      }
      return component;
    },
  });
}
