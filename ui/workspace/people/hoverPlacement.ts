export const CARD_W = 320;
export const OPEN_DELAY = 350;
export const CLOSE_DELAY = 160;

const GAP = 8;
const LIFT = 6;
const ROOM_BELOW = 360;

export interface Anchor {
  left: number;
  right: number;
  top: number;
}

/**
 * Beside the content, to the left when the right side lacks room, kept inside the window. Until the
 * card is drawn 360 px are kept below it; once its height is known, that height and the margin are.
 */
export function placeHoverCard(
  anchor: Anchor,
  windowWidth: number,
  windowHeight: number,
  cardHeight = 0,
): { left: number; top: number } {
  let left = anchor.right + GAP;
  if (left + CARD_W > windowWidth - GAP) left = anchor.left - CARD_W - GAP;
  left = Math.max(GAP, left);
  const below = Math.max(ROOM_BELOW, cardHeight + GAP);
  // In a very short window the top edge wins over the room below.
  const top = Math.max(GAP, Math.min(anchor.top - LIFT, windowHeight - below));
  return { left, top };
}
