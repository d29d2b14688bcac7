import type { AnimationItem } from 'lottie-web';
import { useEffect, useRef } from 'react';
import { resolveIcon } from './iconCatalog';
import { useLottie } from './useLottie';

interface Props {
  name: string;
  size?: number;
  play?: boolean;
  loop?: boolean;
  className?: string;
}

interface IconTiming {
  ip?: number;
  op?: number;
}

function iconLastFrame(item: AnimationItem, data: unknown): number {
  const { ip, op } = (data ?? {}) as IconTiming;
  const frames = ip !== undefined && op !== undefined ? op - ip - 1 : item.totalFrames - 1;
  return Math.max(0, frames);
}

/** A small animated icon: one run on load, replayed while `play` is on. */
export function LottieIcon({ name, size = 22, play = false, loop = false, className }: Props) {
  const data = resolveIcon(name);
  const hasRun = useRef(false);
  const { container, item } = useLottie(data, true, false, (done) => {
    hasRun.current = true;
    if (play) done.goToAndPlay(0, true);
    else done.goToAndStop(iconLastFrame(done, data), true);
  });

  useEffect(() => {
    if (!item) return;
    item.setLoop(play && loop);
    if (play) item.goToAndPlay(0, true);
    else if (hasRun.current) item.goToAndStop(iconLastFrame(item, data), true);
  }, [item, play, loop, data]);

  if (data === undefined) return null;
  return (
    <span
      ref={container}
      className={['lottie-icon', className].filter(Boolean).join(' ')}
      aria-hidden="true"
      style={{ width: size, height: size, display: 'inline-block' }}
    />
  );
}
