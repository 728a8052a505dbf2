import type { Plugin } from 'vite';

export const RULE_TABLE_ID: string;
export function runtimeTailwindConfig(): Record<string, unknown>;
export function buildRuntimeStyleSheet(): Promise<string>;
export function ruleTable(css: string): { base: string; rules: string };
export function tailwindSafelistPlugin(): Plugin;
