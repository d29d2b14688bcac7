import { describe, expect, it } from 'vitest';
import { containsFolded, foldText } from './textMatch';

describe('folding for search', () => {
  it.each([
    ['Ação', 'acao'],
    ['PATRÍCIA', 'patricia'],
    ['Março', 'marco'],
    ['pão-de-ló', 'pao-de-lo'],
    ['Êxito à vista', 'exito a vista'],
    ['über naïve', 'uber naive'],
    // Already composed and decomposed forms fold alike.
    ['a\u0301gua', 'agua'],
    ['', ''],
  ])('"%s" folds to "%s"', (text, folded) => {
    expect(foldText(text)).toBe(folded);
  });

  it('keeps what is not an accent: digits, punctuation, emoji, other scripts', () => {
    expect(foldText('R$ 1.500,00 — 👍 Ω')).toBe('r$ 1.500,00 — 👍 ω');
  });

  it.each([
    ['Reunião de Ação', 'acao', true],
    ['Reunião de Ação', 'AÇÃO', true],
    ['reuniao de acao', 'Reunião', true],
    ['Patrícia Gomes', 'patricia g', true],
    ['Marcos', 'março', true],
    ['Ação', 'acoes', false],
    ['Ação', '', true],
    [undefined, 'a', false],
    [undefined, '', true],
  ])('"%s" holds "%s": %s', (text, query, held) => {
    expect(containsFolded(text, query)).toBe(held);
  });
});
