import { useEffect } from 'react';
import { EMOJI_CATALOG } from './catalog';
import { lastFrameOf, useLottie } from './useLottie';

interface Props {
  slug: string;
  size?: number;
  /** Given: the emoji moves only while true; absent: it runs by itself. */
  play?: boolean;
  loop?: boolean;
  className?: string;
}

export function AnimatedEmoji({ slug, size = 22, play, loop = true, className }: Props) {
  const entry = EMOJI_CATALOG.get(slug);
  const controlled = play !== undefined;
  const { container, item } = useLottie(entry?.data, !controlled, loop);

  useEffect(() => {
    if (!item || !controlled) return;
    if (play) item.goToAndPlay(0, true);
    else item.goToAndStop(lastFrameOf(item), true);
  }, [item, controlled, play]);

  if (!entry) return null;
  return (
    <span
      ref={container}
      className={['anim-emoji', className].filter(Boolean).join(' ')}
      title={entry.name}
      role="img"
      aria-label={entry.name}
      style={{ width: size, height: size }}
    />
  );
}
