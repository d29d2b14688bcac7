import { describe, expect, it } from 'vitest';
import { linksFrom, plainText, textSegments, type Segment } from './textSegments';

const plain = (text: string): Segment => ({ kind: 'plain', text });

describe('textSegments', () => {
  it.each<[string, string, Segment[]]>([
    ['bold word', 'a **forte** b', [plain('a '), { kind: 'bold', text: 'forte' }, plain(' b')]],
    [
      'inline code',
      'use `npm ci` já',
      [plain('use '), { kind: 'code', text: 'npm ci' }, plain(' já')],
    ],
    ['lone pair of asterisks', 'a ** b', [plain('a ** b')]],
    ['single asterisk between letters', 'a*b*c', [plain('a*b*c')]],
    ['empty bold', '****', [plain('****')]],
    [
      'mention takes two words at most',
      '@Ana Maria Souza chegou',
      [{ kind: 'mention', text: '@Ana Maria' }, plain(' Souza chegou')],
    ],
    [
      'mention runs into the next ordinary word',
      'oi @Bruno tudo bem',
      [plain('oi '), { kind: 'mention', text: '@Bruno tudo' }, plain(' bem')],
    ],
    ['accented mention', '@João', [{ kind: 'mention', text: '@João' }]],
    ['bare at sign', 'a @ b', [plain('a @ b')]],
    [
      'animated emoji token',
      'oi [anim:30-waving-hand]!',
      [plain('oi '), { kind: 'emoji', slug: '30-waving-hand' }, plain('!')],
    ],
    ['token with capitals is not one', '[anim:Wave]', [plain('[anim:Wave]')]],
    [
      'earliest match wins over list order',
      '`**x**` **y**',
      [{ kind: 'code', text: '**x**' }, plain(' '), { kind: 'bold', text: 'y' }],
    ],
    [
      'line breaks and blank runs stay in plain text',
      'a\n\n   b **c**',
      [plain('a\n\n   b '), { kind: 'bold', text: 'c' }],
    ],
    ['addresses stay plain', 'veja https://x.org/a', [plain('veja https://x.org/a')]],
  ])('%s', (_case, text, expected) => {
    expect(textSegments(text)).toEqual(expected);
  });
});

describe('linksFrom', () => {
  it('keeps the first three distinct addresses in order', () => {
    const text =
      'https://a.com/x e HTTPS://b.com, https://a.com/x de novo, http://c.org/(y) e https://d.net';
    expect(linksFrom(text)).toEqual(['https://a.com/x', 'HTTPS://b.com,', 'http://c.org/']);
  });

  it('stops an address at blanks and angle brackets, and finds none in plain text', () => {
    expect(linksFrom('<https://e.com/p>')).toEqual(['https://e.com/p']);
    expect(linksFrom('ftp://x.com www.y.com')).toEqual([]);
  });
});

describe('plainText', () => {
  it.each([
    ['**Reunião** às `14h` com @Ana Lima', 'Reunião às 14h com @Ana Lima'],
    ['a ** b e a*b*c ficam', 'a ** b e a*b*c ficam'],
    ['[anim:nao-existe] olá', '😊 emoji olá'],
    ['', ''],
  ])('"%s" reads "%s"', (text, shown) => {
    expect(plainText(text)).toBe(shown);
  });
});
