/**
 * The one test every reader of stored or received JSON uses before it reads fields: an object
 * that is neither null nor an array (`typeof` alone lets both through).
 */
export function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}
