export const CLASS_TABLE: Record<string, string[]>;
export function runtimeClassList(): string[];
