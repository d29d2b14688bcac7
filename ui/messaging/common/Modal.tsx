import { X } from 'lucide-react';
import { useEffect, useId, useRef, type ReactNode } from 'react';
import { Overlay } from './Overlay';
import { useEscape } from './useEscape';

interface Props {
  title: string;
  subtitle?: string;
  onClose: () => void;
  children: ReactNode;
  footer?: ReactNode;
  wide?: boolean;
}

/** A dialog over a dimmed layer; the close button, Escape or a click outside closes it. */
export function Modal({ title, subtitle, onClose, children, footer, wide = false }: Props) {
  const titleId = useId();
  const dialog = useRef<HTMLDivElement>(null);

  useEscape(onClose);

  useEffect(() => {
    const first = dialog.current?.querySelector<HTMLElement>('[autofocus], input, button');
    first?.focus();
  }, []);

  return (
    <Overlay>
      <div
        className="msg-layer msg-layer-dim"
        onMouseDown={(event) => {
          if (event.target === event.currentTarget) onClose();
        }}
      >
        <div
          ref={dialog}
          className={`msg-modal${wide ? ' msg-modal-wide' : ''}`}
          role="dialog"
          aria-modal="true"
          aria-labelledby={titleId}
        >
          <header className="msg-modal-head">
            <div>
              <h2 id={titleId}>{title}</h2>
              {subtitle && <p className="msg-muted">{subtitle}</p>}
            </div>
            <button
              type="button"
              className="msg-icon-button"
              aria-label="Fechar"
              title="Fechar"
              onClick={onClose}
            >
              <X size={18} aria-hidden="true" />
            </button>
          </header>
          <div className="msg-modal-body">{children}</div>
          {footer && <footer className="msg-modal-foot">{footer}</footer>}
        </div>
      </div>
    </Overlay>
  );
}
