import { describe, expect, it } from 'vitest';
import { isolated } from './bidi';

describe('isolated', () => {
  it.each<[string, string]>([
    ['Bruno', 'Bruno'],
    ['محمد', 'محمد'],
    ['\u202eonurB', '\u2068\u202eonurB\u2069'],
    ['a\u2067b', '\u2068a\u2067b\u2069'],
    ['x\u200fy', '\u2068x\u200fy\u2069'],
  ])('%j', (text, shown) => {
    expect(isolated(text)).toBe(shown);
  });
});
