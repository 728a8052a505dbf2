import { UNKNOWN_RUNTIME_ERROR } from '../frame/protocol';

/** Codes of the pipeline's failures; they stay inside the pipeline (hosts get formatted text). */
export type RuntimeDependencyErrorCode =
  | 'runtime_dependency_error'
  | 'script_load_failed'
  | 'babel_unavailable'
  | 'runtime_libraries_unavailable'
  | 'external_dependency_load_failed'
  | 'project_file_not_pasted';

export type ComponentExecutionErrorCode = 'component_execution_error' | 'transpile_failed' | 'execution_failed';

export interface PipelineErrorOptions<C extends string> {
  code?: C;
  cause?: unknown;
}

/** A library, the compiler or a module could not be loaded. */
export class RuntimeDependencyError extends Error {
  readonly code: RuntimeDependencyErrorCode;
  override readonly cause: unknown;

  constructor(message: string, options: PipelineErrorOptions<RuntimeDependencyErrorCode> = {}) {
    super(message);
    this.name = 'RuntimeDependencyError';
    this.code = options.code ?? 'runtime_dependency_error';
    this.cause = options.cause ?? null;
  }
}

/** The component source could not be compiled or evaluated. */
export class ComponentExecutionError extends Error {
  readonly code: ComponentExecutionErrorCode;
  override readonly cause: unknown;

  constructor(message: string, options: PipelineErrorOptions<ComponentExecutionErrorCode> = {}) {
    super(message);
    this.name = 'ComponentExecutionError';
    this.code = options.code ?? 'component_execution_error';
    this.cause = options.cause ?? null;
  }
}

export function toRuntimeDependencyError(
  message: string,
  options: PipelineErrorOptions<RuntimeDependencyErrorCode> = {},
): RuntimeDependencyError {
  return new RuntimeDependencyError(message, options);
}

export const MESSAGES = {
  babelUnavailable: 'Unable to load the Babel runtime.',
  librariesUnavailable: 'Unable to load the runtime chart/icon libraries.',
  transpileFailed: 'Unable to transpile the component source.',
  executionFailed: 'Unable to execute the rendered component.',
  scriptLoadFailed: (src: string) => `Failed to load ${src}`,
  externalDependency: (name: string) => `Unable to load external dependency "${name}".`,
  projectFileNotPasted: (name: string) =>
    `The code imports "${name}", a file of its author's project that was not pasted: only this one file is here.`,
} as const;

function messageOf(value: unknown): string | null {
  if (typeof value === 'object' && value !== null && 'message' in value) {
    const message = (value as { message: unknown }).message;
    if (typeof message === 'string' && message !== '') return message;
  }
  return null;
}

function asText(value: unknown): string {
  try {
    return String(value);
  } catch {
    return Object.prototype.toString.call(value);
  }
}

/**
 * The one text a host sees for a failure: a pipeline error's message and, after a blank line,
 * what caused it; any other error's message, or the value as text.
 */
export function formatRuntimeError(error: unknown): string {
  if (error === null || error === undefined) return UNKNOWN_RUNTIME_ERROR;
  if (error instanceof RuntimeDependencyError || error instanceof ComponentExecutionError) {
    const cause = error.cause;
    if (cause === null || cause === undefined) return error.message;
    return `${error.message}\n\n${messageOf(cause) ?? asText(cause)}`;
  }
  return messageOf(error) ?? asText(error);
}
