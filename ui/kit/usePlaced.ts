import { useLayoutEffect, useRef, useState } from 'react';
import type { Point, Size } from './placement';

/** Where an element drawn at `pos` goes once its size is known. */
export function usePlaced<T extends HTMLElement>(
  pos: Point,
  place: (pos: Point, size: Size, view: Size) => Point,
) {
  const ref = useRef<T>(null);
  const [placed, setPlaced] = useState(pos);
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    const { width, height } = element.getBoundingClientRect();
    setPlaced(
      place(pos, { width, height }, { width: window.innerWidth, height: window.innerHeight }),
    );
  }, [pos, place]);
  return { ref, placed };
}
