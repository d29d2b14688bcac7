import type { MouseEvent } from 'react';
import { startWindowDrag, toggleMaximizeWindow } from './windowControl';

const EXCLUDED_FROM_DRAG = '.no-drag, button, input, textarea, select, a';

function startsOnDragArea(event: MouseEvent): boolean {
  return !(event.target instanceof Element && event.target.closest(EXCLUDED_FROM_DRAG));
}

/** Mouse handlers that turn an element into the window's drag region. */
export function dragRegionHandlers(maximizable: boolean) {
  return {
    onMouseDown(event: MouseEvent) {
      if (event.button === 0 && event.detail === 1 && startsOnDragArea(event)) {
        void startWindowDrag();
      }
    },
    onDoubleClick(event: MouseEvent) {
      if (maximizable && startsOnDragArea(event)) void toggleMaximizeWindow();
    },
  };
}
