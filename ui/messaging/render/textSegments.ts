import { tokenToText } from '../emoji/catalog';

export type Segment =
  | { kind: 'plain'; text: string }
  | { kind: 'emoji'; slug: string }
  | { kind: 'bold'; text: string }
  | { kind: 'code'; text: string }
  | { kind: 'mention'; text: string };

const WORD = '[A-Za-z0-9_\\u00C0-\\u00FA]+';

/** In order of precedence when two start at the same place. */
const ALTERNATIVES: readonly { kind: Segment['kind']; pattern: RegExp }[] = [
  { kind: 'emoji', pattern: /\[anim:([a-z0-9-]+)\]/y },
  { kind: 'bold', pattern: /\*\*([^*]+)\*\*/y },
  { kind: 'code', pattern: /`([^`]+)`/y },
  { kind: 'mention', pattern: new RegExp(`@${WORD}(?:\\s${WORD})?`, 'y') },
];

function segmentAt(text: string, index: number): { segment: Segment; end: number } | null {
  for (const { kind, pattern } of ALTERNATIVES) {
    pattern.lastIndex = index;
    const match = pattern.exec(text);
    if (!match) continue;
    const end = index + match[0].length;
    if (kind === 'emoji') return { segment: { kind, slug: match[1] }, end };
    if (kind === 'mention') return { segment: { kind, text: match[0] }, end };
    return { segment: { kind, text: match[1] }, end };
  }
  return null;
}

/** One left-to-right scan: the earliest match wins, ties go to the first alternative. */
export function textSegments(text: string): Segment[] {
  const segments: Segment[] = [];
  let plainStart = 0;
  let index = 0;
  while (index < text.length) {
    const found = segmentAt(text, index);
    if (!found) {
      index += 1;
      continue;
    }
    if (index > plainStart) segments.push({ kind: 'plain', text: text.slice(plainStart, index) });
    segments.push(found.segment);
    index = found.end;
    plainStart = index;
  }
  if (plainStart < text.length) segments.push({ kind: 'plain', text: text.slice(plainStart) });
  return segments;
}

/** At most three distinct web addresses, in order of appearance. */
export function linksFrom(text: string): string[] {
  const found = text.match(/https?:\/\/[^\s<>()]+/gi) ?? [];
  return [...new Set(found)].slice(0, 3);
}

/** The text as a reader sees it, without its marks: for one-line previews. */
export function plainText(text: string | undefined): string {
  return textSegments(text ?? '')
    .map((segment) =>
      segment.kind === 'emoji' ? tokenToText(`[anim:${segment.slug}]`) : segment.text,
    )
    .join('');
}
