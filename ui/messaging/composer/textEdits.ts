export interface Edited {
  text: string;
  selectionStart: number;
  selectionEnd: number;
}

/** Wraps the selection in `mark`, or the word "texto" when nothing is selected; the inside stays selected. */
export function wrapSelection(text: string, start: number, end: number, mark: string): Edited {
  const inner = start === end ? 'texto' : text.slice(start, end);
  const next = text.slice(0, start) + mark + inner + mark + text.slice(end);
  const innerStart = start + mark.length;
  return { text: next, selectionStart: innerStart, selectionEnd: innerStart + inner.length };
}

/** Replaces the selection with `insert`, the caret after it. */
export function insertAt(text: string, start: number, end: number, insert: string): Edited {
  const caret = start + insert.length;
  return {
    text: text.slice(0, start) + insert + text.slice(end),
    selectionStart: caret,
    selectionEnd: caret,
  };
}
