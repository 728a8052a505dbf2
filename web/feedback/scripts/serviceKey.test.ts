import { describe, expect, it } from 'vitest';
import { serviceKeyProblem } from './serviceKey.mjs';

describe('serviceKeyProblem', () => {
  it.each([
    ['', true],
    [`sb_publishable_${'a1_-'.repeat(7)}xyz`, true],
    [`sb_secret_${'a'.repeat(31)}`, false],
    [`sb_publishable_${'a'.repeat(30)}`, false],
    ['eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoic2VydmljZV9yb2xlIn0.c2ln', false],
  ])('%s allowed: %s', (key, allowed) => expect(serviceKeyProblem(key) === null).toBe(allowed));
});
