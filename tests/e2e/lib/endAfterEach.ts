// Every program and sandbox a test starts is ended after it, also when the test fails.
import { afterEach, beforeEach } from 'vitest';
import { beginTest, endTestStarts } from './session';

beforeEach(beginTest);
afterEach(endTestStarts);
