import { describe, expect, it } from 'vitest';
import { shareFileName } from './shareFile';

describe('shareFileName', () => {
  it.each([
    ['Budget.jsx', 'Budget.zoqapp'],
    ['.jsx', 'canvas.zoqapp'],
    ['Q3: plan.tsx', 'Q3: plan.zoqapp'],
    ['archive.tar.gz', 'archive.tar.zoqapp'],
    ['Plain', 'Plain.zoqapp'],
    ['', 'canvas.zoqapp'],
    [null, 'canvas.zoqapp'],
  ])('%j gives %j', (name, expected) => {
    expect(shareFileName(name as string)).toBe(expected);
  });
});
