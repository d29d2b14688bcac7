import { useEffect, useId, useRef, type KeyboardEvent, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { CloseButton } from '../CloseButton';
import './people.css';

interface Props {
  title: string;
  onClose: () => void;
  children: ReactNode;
  className?: string;
  /** The title still names the dialog for assistive technology, but the content shows it. */
  hideTitle?: boolean;
}

const FOCUSABLE = [
  'a[href]',
  'button:not(:disabled)',
  'input:not(:disabled):not([hidden])',
  'select:not(:disabled)',
  'textarea:not(:disabled)',
  '[tabindex]',
]
  .map((selector) => `${selector}:not([tabindex="-1"])`)
  .join(', ');

function focusables(root: HTMLElement | null): HTMLElement[] {
  return [...(root?.querySelectorAll<HTMLElement>(FOCUSABLE) ?? [])];
}

/**
 * A modal dialog: closes on "Fechar", Escape and a press outside; keeps Tab inside and gives the
 * focus back to whatever held it before. Escape and presses stop here, so an overlay underneath
 * stays open.
 */
export function Dialog({ title, onClose, children, className = '', hideTitle = false }: Props) {
  const ref = useRef<HTMLDivElement>(null);
  const headingId = useId();

  useEffect(() => {
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    // The first field to fill in, else the first control after "Fechar", else the dialog itself.
    const items = focusables(ref.current);
    const field = items.find((item) => item instanceof HTMLInputElement && !item.readOnly);
    (field ?? items.at(1) ?? ref.current)?.focus();
    return () => opener?.focus();
  }, []);

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Escape') {
      event.stopPropagation();
      onClose();
      return;
    }
    if (event.key !== 'Tab') return;
    const items = focusables(ref.current);
    if (items.length === 0) return;
    const first = items[0];
    const last = items[items.length - 1];
    if (event.shiftKey && document.activeElement === first) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && document.activeElement === last) {
      event.preventDefault();
      first.focus();
    }
  };

  return createPortal(
    <div
      className="dialog-backdrop"
      onMouseDown={(event) => {
        event.stopPropagation();
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div
        ref={ref}
        className={`dialog ${className}`}
        role="dialog"
        aria-modal="true"
        aria-labelledby={headingId}
        tabIndex={-1}
        onKeyDown={onKeyDown}
      >
        <header className="dialog-head">
          <h2 id={headingId} className={hideTitle ? 'visually-hidden' : undefined}>
            {title}
          </h2>
          <CloseButton className="dialog-close" onClose={onClose} />
        </header>
        {children}
      </div>
    </div>,
    document.body,
  );
}
