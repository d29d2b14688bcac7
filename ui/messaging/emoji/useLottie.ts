import type { AnimationItem } from 'lottie-web';
import { useEffect, useRef, useState } from 'react';

/** The SVG-only player, loaded on first use so the first paint does not wait for it. */
const loadPlayer = () => import('lottie-web/build/player/lottie_light').then((m) => m.default);

/**
 * Mounts an animation of `data` in the returned container; the item is null until it has loaded.
 * `onComplete` is listened to here, for the life of the item: the player forgets its listeners on
 * destroy, so removing one afterwards (from a later cleanup of the same unmount) would throw.
 */
export function useLottie(
  data: unknown,
  autoplay: boolean,
  loop: boolean,
  onComplete?: (item: AnimationItem) => void,
) {
  const container = useRef<HTMLSpanElement>(null);
  const [item, setItem] = useState<AnimationItem | null>(null);
  const completeHandler = useRef(onComplete);
  useEffect(() => {
    completeHandler.current = onComplete;
  });

  useEffect(() => {
    const target = container.current;
    if (!target || data === undefined) return;
    let created: AnimationItem | null = null;
    let cancelled = false;
    loadPlayer()
      .then((player) => {
        if (cancelled) return;
        created = player.loadAnimation({
          container: target,
          renderer: 'svg',
          animationData: data,
          autoplay,
          loop,
          rendererSettings: { preserveAspectRatio: 'xMidYMid meet' },
        });
        const ready = created;
        ready.addEventListener('DOMLoaded', () => {
          if (!cancelled) setItem(ready);
        });
        ready.addEventListener('complete', () => completeHandler.current?.(ready));
      })
      .catch(() => {
        // Without the player the slot stays empty; the text around it still reads.
      });
    return () => {
      cancelled = true;
      created?.destroy();
      setItem(null);
    };
  }, [data, autoplay, loop]);

  return { container, item };
}

export function lastFrameOf(item: AnimationItem): number {
  return Math.max(0, item.totalFrames - 1);
}
