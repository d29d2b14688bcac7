import { useEffect, type MouseEvent, type ReactNode } from 'react';
import { placePicker, type Point } from '../../kit/placement';
import { useEscape } from '../../kit/useEscape';
import { usePlaced } from '../../kit/usePlaced';
import { Overlay } from '../../kit/Overlay';

interface Props {
  pos: Point;
  title: string;
  onClose: () => void;
  children: ReactNode;
}

/** A picker's panel over a transparent layer that closes it. */
export function PickerPanel({ pos, title, onClose, children }: Props) {
  const { ref, placed } = usePlaced<HTMLDivElement>(pos, placePicker);

  useEffect(() => {
    ref.current?.querySelector<HTMLElement>('button')?.focus({ preventScroll: true });
  }, [ref]);
  useEscape(onClose);

  const outside = (event: MouseEvent) => {
    if (event.target !== event.currentTarget) return;
    event.preventDefault();
    onClose();
  };

  return (
    <Overlay>
      <div className="msg-layer" onMouseDown={outside} onContextMenu={outside}>
        <div
          ref={ref}
          role="dialog"
          aria-label={title}
          className="msg-picker"
          style={{ left: placed.x, top: placed.y }}
        >
          <div className="msg-picker-title">{title}</div>
          <div className="msg-picker-body">{children}</div>
        </div>
      </div>
    </Overlay>
  );
}
