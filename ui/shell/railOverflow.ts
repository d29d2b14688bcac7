import type { RailEntry } from './railModel';

export const MORE_BUTTON_FALLBACK_PX = 46;
const MORE_BUTTON_GAP_PX = 4;
const TOLERANCE_PX = 0.5;

/**
 * How many entries stay on the rail, given each entry's bottom edge measured from the rail's top:
 * all when they fit, else as many as leave room for "Mais" (at least one), without a trailing
 * separator.
 */
export function visibleCount(
  entries: readonly RailEntry[],
  bottoms: readonly number[],
  railHeight: number,
  firstButtonHeight = MORE_BUTTON_FALLBACK_PX,
): number {
  if (bottoms.every((bottom) => bottom <= railHeight + TOLERANCE_PX)) return entries.length;
  const available = railHeight - firstButtonHeight - MORE_BUTTON_GAP_PX;
  let count = 0;
  while (count < bottoms.length && bottoms[count] <= available + TOLERANCE_PX) count += 1;
  count = Math.max(count, 1);
  while (count > 1 && entries[count - 1].kind === 'separator') count -= 1;
  return count;
}

/** Vertical placement of the "Mais" menu beside its button. */
export function moreMenuTop(
  buttonTop: number,
  entryCount: number,
  windowHeight: number,
): { top: number; height: number } {
  const height = Math.min(entryCount * 40 + 12, windowHeight - 16);
  const top = Math.min(Math.max(buttonTop, 8), windowHeight - 8 - height);
  return { top, height };
}
