// Evaluating transpiled component code and finding its component.
import { ComponentExecutionError, MESSAGES } from './errors';

export type RequireFn = (name: string) => unknown;

export function executeComponentCode(transpiledCode: string, requireFn: RequireFn, React: unknown): unknown {
  let run: (exports: object, require: RequireFn, module: { exports: unknown }, react: unknown) => unknown;
  try {
    run = new Function('exports', 'require', 'module', 'React', transpiledCode) as typeof run;
  } catch (error) {
    throw new ComponentExecutionError(MESSAGES.executionFailed, { code: 'execution_failed', cause: error });
  }
  const exports = {};
  const module: { exports: unknown } = { exports };
  let returned: unknown;
  try {
    returned = run(exports, requireFn, module, React);
  } catch (error) {
    throw new ComponentExecutionError(MESSAGES.executionFailed, { code: 'execution_failed', cause: error });
  }
  if (returned) return returned;
  // The code may have replaced module.exports.
  const moduleExports = module.exports as { default?: unknown } | null | undefined;
  if (moduleExports && moduleExports.default) return moduleExports.default;
  return moduleExports;
}

/** A function, or an object with an own enumerable key (memo and forward-ref components). */
export function isRenderableComponent(candidate: unknown): boolean {
  if (typeof candidate === 'function') return true;
  return typeof candidate === 'object' && candidate !== null && Object.keys(candidate).length > 0;
}
