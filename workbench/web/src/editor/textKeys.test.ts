import { describe, expect, it } from 'vitest';
import { isDroppableFileName, unsupportedDropMessage } from './droppedFile';
import { insertTab, outdentLine } from './textKeys';

describe('Tab and Shift+Tab', () => {
  it('replaces a selection over three lines with one tab', () => {
    expect(insertTab('a\nb\nc', 0, 5)).toEqual({ value: '\t', selectionStart: 1, selectionEnd: 1 });
    expect(insertTab('ab', 1, 1)).toEqual({ value: 'a\tb', selectionStart: 2, selectionEnd: 2 });
  });

  it.each([
    ['a tab', 'x\n\tyy', 4, 5, { value: 'x\nyy', selectionStart: 3, selectionEnd: 4 }],
    ['four spaces lose two', '    y', 4, 4, { value: '  y', selectionStart: 2, selectionEnd: 2 }],
    ['an end inside the removed spaces stops at the line start', '  y', 1, 1, { value: 'y', selectionStart: 0, selectionEnd: 0 }],
    ['only the first line of a selection', '\ta\n\tb', 1, 5, { value: 'a\n\tb', selectionStart: 0, selectionEnd: 4 }],
  ])('outdents %s', (_, value, start, end, expected) => {
    expect(outdentLine(value, start, end)).toEqual(expected);
  });

  it.each([[' one space'], ['none'], ['']])('leaves %j alone', (value) => {
    expect(outdentLine(value, 1, 1)).toBeNull();
  });
});

describe('dropped files', () => {
  it.each([
    ['a.jsx', true],
    ['B.TSX', true],
    ['c.js', true],
    ['d.ts', true],
    ['NOTES.TXT', true],
    ['page.html', false],
    ['share.zoqapp', false],
    ['jsx', false],
  ])('%s droppable: %s', (name, ok) => {
    expect(isDroppableFileName(name)).toBe(ok);
  });

  it('names the refused file in quotation marks', () => {
    expect(unsupportedDropMessage('page.html')).toBe('Couldn\'t open "page.html". Try pasting the code instead.');
  });
});
