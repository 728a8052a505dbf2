import type { Plugin } from 'vite';

export const STYLE_SHEET_ID: string;
export function runtimeTailwindConfig(): Record<string, unknown>;
export function buildRuntimeStyleSheet(): Promise<string>;
export function tailwindSafelistPlugin(): Plugin;
