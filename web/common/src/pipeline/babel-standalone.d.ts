// The in-page compiler's package, used directly only by tests that run it in Node.
declare module '@babel/standalone' {
  export function transform(code: string, options: Record<string, unknown>): { code?: string | null };
}
