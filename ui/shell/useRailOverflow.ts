import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { RailEntry } from './railModel';
import { visibleCount } from './railOverflow';

const MAX_MEASURE_FRAMES = 30;

/**
 * Lays out every entry, measures where each ends, then keeps those that fit. Measures again when
 * the entries change or the rail is resized.
 */
export function useRailOverflow(entries: readonly RailEntry[]) {
  const railRef = useRef<HTMLDivElement>(null);
  const [resized, setResized] = useState(0);
  // A measurement holds only for the entries and rail size it was taken with.
  const layout = `${entries.map((entry) => entry.id).join('|')}#${resized}`;
  const [measured, setMeasured] = useState<{ layout: string; count: number } | null>(null);
  const fit = measured?.layout === layout ? measured.count : null;

  useLayoutEffect(() => {
    if (fit !== null) return undefined;
    let frames = 0;
    let frame = 0;
    const measure = () => {
      const rail = railRef.current;
      if (!rail) return;
      if (rail.clientHeight === 0 && frames < MAX_MEASURE_FRAMES) {
        frames += 1;
        frame = requestAnimationFrame(measure);
        return;
      }
      const top = rail.getBoundingClientRect().top;
      const items = [...rail.querySelectorAll<HTMLElement>('[data-rail-entry]')];
      const firstButton = items.find((item) => item.dataset.railEntry === 'button');
      setMeasured({
        layout,
        count: visibleCount(
          entries,
          items.map((item) => item.getBoundingClientRect().bottom - top),
          rail.clientHeight,
          firstButton?.offsetHeight || undefined,
        ),
      });
    };
    measure();
    return () => {
      cancelAnimationFrame(frame);
    };
  }, [fit, entries, layout]);

  useEffect(() => {
    const rail = railRef.current;
    if (!rail || typeof ResizeObserver === 'undefined') return undefined;
    let lastHeight = rail.clientHeight;
    const observer = new ResizeObserver(() => {
      if (rail.clientHeight === lastHeight) return;
      lastHeight = rail.clientHeight;
      setResized((count) => count + 1);
    });
    observer.observe(rail);
    return () => {
      observer.disconnect();
    };
  }, []);

  return { railRef, visible: fit ?? entries.length };
}
