import { useEffect, type RefObject } from 'react';

/**
 * Closes an overlay on Escape or on a press outside the given element; presses on `opener` are left
 * to the opener, which toggles the overlay itself.
 */
export function useDismiss(
  ref: RefObject<HTMLElement | null>,
  onClose: () => void,
  opener?: string,
): void {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    const onPress = (event: MouseEvent) => {
      const target = event.target as Element;
      if (opener && target.closest(opener)) return;
      if (ref.current && !ref.current.contains(target)) onClose();
    };
    window.addEventListener('keydown', onKey);
    window.addEventListener('mousedown', onPress);
    return () => {
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('mousedown', onPress);
    };
  }, [ref, onClose, opener]);
}
