import { describe, expect, it } from 'vitest';
import { placeHoverCard } from './hoverPlacement';

describe('placeHoverCard', () => {
  it.each([
    [
      'beside the content when there is room',
      { left: 100, right: 140, top: 200 },
      1200,
      800,
      { left: 148, top: 194 },
    ],
    [
      'to the left near the right edge',
      { left: 1000, right: 1040, top: 200 },
      1200,
      800,
      { left: 672, top: 194 },
    ],
    [
      'never past the left edge',
      { left: 100, right: 1100, top: 200 },
      1200,
      800,
      { left: 8, top: 194 },
    ],
    [
      'lifted near the bottom so 360 px fit',
      { left: 100, right: 140, top: 700 },
      1200,
      800,
      { left: 148, top: 440 },
    ],
    ['never above the top', { left: 100, right: 140, top: 4 }, 1200, 800, { left: 148, top: 8 }],
  ])('%s', (_case, anchor, width, height, expected) => {
    expect(placeHoverCard(anchor, width, height)).toEqual(expected);
  });

  it.each([
    ['a short card keeps the 360 px rule', 300, 440],
    ['a tall card is lifted until its bottom is 8 px above the window edge', 480, 312],
    ['a card taller than the window starts at the top margin', 900, 8],
  ])('near the bottom, %s', (_case, cardHeight, top) => {
    const anchor = { left: 100, right: 140, top: 700 };
    expect(placeHoverCard(anchor, 1200, 800, cardHeight)).toEqual({ left: 148, top });
  });
});
