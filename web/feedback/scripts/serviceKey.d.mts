export function serviceKeyProblem(key: string | undefined): string | null;
