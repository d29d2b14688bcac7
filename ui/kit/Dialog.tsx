import { useEffect, useId, useRef, type KeyboardEvent, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { CloseButton } from './CloseButton';
import { keepTabInside } from './keepTabInside';
import './kit.css';

interface Props {
  title: string;
  subtitle?: string;
  onClose: () => void;
  children: ReactNode;
  /** A row under the content: a note and the confirming button. */
  footer?: ReactNode;
  wide?: boolean;
  className?: string;
  /** The title still names the dialog for assistive technology, but the content shows it. */
  hideTitle?: boolean;
}

const FIELDS = 'input:not(:disabled):not([hidden]):not([readonly]), textarea:not(:disabled)';
const CONTROLS =
  'a[href], button:not(:disabled), select:not(:disabled), [tabindex]:not([tabindex="-1"])';

/** What takes the focus on opening: a field marked or first to fill in, else the first control after "Fechar". */
function firstFocus(root: HTMLElement): HTMLElement {
  const marked = root.querySelector<HTMLElement>('[autofocus], [data-autofocus]');
  if (marked) return marked;
  const field = root.querySelector<HTMLElement>(FIELDS);
  if (field) return field;
  const controls = [...root.querySelectorAll<HTMLElement>(CONTROLS)];
  return controls.at(1) ?? controls.at(0) ?? root;
}

/**
 * A modal dialog at the end of the page: closes on "Fechar", Escape and a press outside; keeps Tab
 * inside and gives the focus back to whatever held it before. Escape and presses stop here, so an
 * overlay underneath stays open.
 */
export function Dialog({
  title,
  subtitle,
  onClose,
  children,
  footer,
  wide = false,
  className = '',
  hideTitle = false,
}: Props) {
  const ref = useRef<HTMLDivElement>(null);
  const headingId = useId();

  useEffect(() => {
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    if (ref.current) firstFocus(ref.current).focus();
    return () => opener?.focus();
  }, []);

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Escape') {
      event.stopPropagation();
      onClose();
      return;
    }
    keepTabInside(event, ref.current);
  };

  const classes = ['dialog', wide ? 'dialog-wide' : '', className].filter(Boolean).join(' ');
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
        className={classes}
        role="dialog"
        aria-modal="true"
        aria-labelledby={headingId}
        tabIndex={-1}
        onKeyDown={onKeyDown}
      >
        <header className="dialog-head">
          <div className={hideTitle ? 'visually-hidden' : undefined}>
            <h2 id={headingId}>{title}</h2>
            {subtitle && <p className="dialog-subtitle">{subtitle}</p>}
          </div>
          <CloseButton className="kit-icon-button dialog-close" onClose={onClose} />
        </header>
        <div className="dialog-body">{children}</div>
        {footer && <footer className="dialog-foot">{footer}</footer>}
      </div>
    </div>,
    document.body,
  );
}
