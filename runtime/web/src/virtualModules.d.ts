// The packaged app's utility sheet as a table, made at build time (scripts/tailwind-safelist.mjs).
declare module 'virtual:tailwind-rule-table' {
  export const base: string;
  export const rules: string;
}
