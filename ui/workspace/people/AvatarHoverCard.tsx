import { useEffect, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { CARD_W, CLOSE_DELAY, OPEN_DELAY, placeHoverCard } from './hoverPlacement';
import { PersonCardBody } from './PersonCardBody';
import './people.css';

/** Shows the person's small card beside the wrapped content while the pointer rests on either. */
export function AvatarHoverCard({ userId, children }: { userId: string; children: ReactNode }) {
  const anchor = useRef<HTMLSpanElement>(null);
  const openTimer = useRef<number | undefined>(undefined);
  const closeTimer = useRef<number | undefined>(undefined);
  const [place, setPlace] = useState<{ left: number; top: number } | null>(null);

  const cancel = () => {
    window.clearTimeout(openTimer.current);
    window.clearTimeout(closeTimer.current);
  };
  useEffect(() => cancel, []);

  const hide = () => {
    cancel();
    setPlace(null);
  };
  const scheduleOpen = () => {
    cancel();
    openTimer.current = window.setTimeout(() => {
      const rect = anchor.current?.getBoundingClientRect();
      if (rect) setPlace(placeHoverCard(rect, window.innerWidth, window.innerHeight));
    }, OPEN_DELAY);
  };
  const scheduleClose = () => {
    cancel();
    closeTimer.current = window.setTimeout(() => {
      setPlace(null);
    }, CLOSE_DELAY);
  };

  return (
    <>
      <span
        ref={anchor}
        className="hover-anchor"
        onMouseEnter={scheduleOpen}
        onMouseLeave={scheduleClose}
      >
        {children}
      </span>
      {place &&
        createPortal(
          // Presses inside the card stay in the card, whatever the wrapped content does with them.
          <div
            className="hover-card"
            role="dialog"
            aria-label="Cartão da pessoa"
            style={{ left: place.left, top: place.top, width: CARD_W }}
            onMouseEnter={cancel}
            onMouseLeave={scheduleClose}
            onClick={(event) => {
              event.stopPropagation();
            }}
            onMouseDown={(event) => {
              event.stopPropagation();
            }}
            onKeyDown={(event) => {
              event.stopPropagation();
              if (event.key === 'Escape') hide();
            }}
          >
            <PersonCardBody userId={userId} onClose={hide} />
          </div>,
          document.body,
        )}
    </>
  );
}
