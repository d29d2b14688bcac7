export const EDGE_MARGIN = 8;

export interface Point {
  x: number;
  y: number;
}

export interface Size {
  width: number;
  height: number;
}

/** A menu at the pointer, shifted to stay inside the window with a margin. */
export function clampInside(pos: Point, size: Size, view: Size): Point {
  const x = Math.min(pos.x, view.width - EDGE_MARGIN - size.width);
  const y = Math.min(pos.y, view.height - EDGE_MARGIN - size.height);
  return { x: Math.max(EDGE_MARGIN, x), y: Math.max(EDGE_MARGIN, y) };
}

/** A picker under its anchor, or above it when it would cross the bottom edge. */
export function placePicker(pos: Point, size: Size, view: Size): Point {
  const x = Math.min(pos.x, view.width - EDGE_MARGIN - size.width);
  const below = pos.y + size.height > view.height - EDGE_MARGIN;
  const y = below ? pos.y - EDGE_MARGIN - size.height : pos.y;
  return { x: Math.max(EDGE_MARGIN, x), y: Math.max(EDGE_MARGIN, y) };
}
