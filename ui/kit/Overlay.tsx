import type { ReactNode } from 'react';
import { createPortal } from 'react-dom';

/**
 * Pop-ups live at the end of the page: inside a virtual list row they would be placed and clipped
 * by the row's transform, and focusing them would scroll the list.
 */
export function Overlay({ children }: { children: ReactNode }) {
  return createPortal(children, document.body);
}
