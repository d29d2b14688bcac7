import type { KeyboardEvent } from 'react';

const TABBABLE =
  'a[href], button:not(:disabled), input:not(:disabled), select:not(:disabled), ' +
  'textarea:not(:disabled), [tabindex]:not([tabindex="-1"])';

/**
 * Wraps Tab and Shift+Tab around the tabbable controls of a modal overlay, so the focus never
 * wanders to the page underneath. Keys pressed in a nested overlay (outside `root` in the DOM)
 * are left to it.
 */
export function keepTabInside(event: KeyboardEvent, root: HTMLElement | null): void {
  if (event.key !== 'Tab' || !root) return;
  const active = document.activeElement;
  if (!(active instanceof Node) || !root.contains(active)) return;
  // In document order: a selector list is not answered in that order everywhere.
  const stops = [...root.querySelectorAll<HTMLElement>('*')].filter((node) =>
    node.matches(TABBABLE),
  );
  if (stops.length === 0) {
    event.preventDefault();
    return;
  }
  const first = stops[0];
  const last = stops[stops.length - 1];
  const wrapTo = event.shiftKey
    ? active === first || active === root
      ? last
      : null
    : active === last
      ? first
      : null;
  if (wrapTo) {
    event.preventDefault();
    wrapTo.focus();
  }
}
