import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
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
  const card = useRef<HTMLDivElement>(null);
  const shown = place !== null;

  // The card grows when the person's details arrive: it is placed again for its real height.
  useLayoutEffect(() => {
    const element = card.current;
    if (!shown || !element) return;
    const fit = () => {
      const rect = anchor.current?.getBoundingClientRect();
      if (!rect) return;
      const next = placeHoverCard(
        rect,
        window.innerWidth,
        window.innerHeight,
        element.offsetHeight,
      );
      setPlace((now) => (now && now.left === next.left && now.top === next.top ? now : next));
    };
    fit();
    const observer = new ResizeObserver(fit);
    observer.observe(element);
    return () => {
      observer.disconnect();
    };
  }, [shown]);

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
          // Presses inside the card stay in the card, whatever the wrapped content does with them
          // (a conversation row opens on a click and pops out on a double click).
          <div
            ref={card}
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
            onDoubleClick={(event) => {
              event.stopPropagation();
            }}
            onContextMenu={(event) => {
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
