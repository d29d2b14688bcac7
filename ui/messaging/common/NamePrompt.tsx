import { useState } from 'react';
import { Overlay } from './Overlay';

interface Props {
  title: string;
  placeholder: string;
  initial?: string;
  confirmLabel?: string;
  onConfirm: (name: string) => void;
  onClose: () => void;
}

/** A one-field naming dialog. */
export function NamePrompt({
  title,
  placeholder,
  initial = '',
  confirmLabel = 'Criar',
  onConfirm,
  onClose,
}: Props) {
  const [value, setValue] = useState(initial);
  const blank = value.trim() === '';
  return (
    <Overlay>
      <div
        className="msg-layer msg-layer-dim"
        onMouseDown={(event) => {
          if (event.target === event.currentTarget) onClose();
        }}
      >
        <form
          className="msg-modal msg-prompt"
          aria-label={title}
          onSubmit={(event) => {
            event.preventDefault();
            if (blank) return;
            onConfirm(value.trim());
            onClose();
          }}
          onKeyDown={(event) => {
            if (event.key === 'Escape') onClose();
          }}
        >
          <h2>{title}</h2>
          <input
            autoFocus
            aria-label={title}
            placeholder={placeholder}
            value={value}
            onChange={(event) => {
              setValue(event.target.value);
            }}
          />
          <div className="msg-row-end">
            <button type="button" className="msg-button" onClick={onClose}>
              Cancelar
            </button>
            <button type="submit" className="msg-button msg-primary" disabled={blank}>
              {confirmLabel}
            </button>
          </div>
        </form>
      </div>
    </Overlay>
  );
}
