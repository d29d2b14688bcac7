import { useState } from 'react';
import { Dialog } from './Dialog';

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
    <Dialog title={title} onClose={onClose} className="dialog-prompt">
      <form
        className="dialog-form"
        aria-label={title}
        onSubmit={(event) => {
          event.preventDefault();
          if (blank) return;
          onConfirm(value.trim());
          onClose();
        }}
      >
        <input
          className="kit-search"
          aria-label={title}
          placeholder={placeholder}
          value={value}
          onChange={(event) => {
            setValue(event.target.value);
          }}
        />
        <div className="dialog-actions">
          <button type="button" className="kit-button" onClick={onClose}>
            Cancelar
          </button>
          <button type="submit" className="kit-button kit-primary" disabled={blank}>
            {confirmLabel}
          </button>
        </div>
      </form>
    </Dialog>
  );
}
