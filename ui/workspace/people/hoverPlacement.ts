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

/** Beside the content, to the left when the right side lacks room, kept inside the window. */
export function placeHoverCard(
  anchor: Anchor,
  windowWidth: number,
  windowHeight: number,
): { left: number; top: number } {
  let left = anchor.right + GAP;
  if (left + CARD_W > windowWidth - GAP) left = anchor.left - CARD_W - GAP;
  left = Math.max(GAP, left);
  // In a very short window the top edge wins over the room below.
  const top = Math.max(GAP, Math.min(anchor.top - LIFT, windowHeight - ROOM_BELOW));
  return { left, top };
}
