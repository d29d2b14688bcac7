import { useState } from 'react';
import './fields.css';

interface Props {
  label: string;
  name: string;
  autoComplete: string;
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  autoFocus?: boolean;
}

/** A password field whose text can be shown while typing. */
export function PasswordField({
  label,
  name,
  autoComplete,
  value,
  onChange,
  placeholder,
  autoFocus,
}: Props) {
  const [shown, setShown] = useState(false);
  const toggleLabel = shown ? 'Ocultar senha' : 'Mostrar senha';
  return (
    <label className="field">
      <span className="field-label">{label}</span>
      <span className="field-with-action">
        <input
          type={shown ? 'text' : 'password'}
          name={name}
          autoComplete={autoComplete}
          placeholder={placeholder}
          autoFocus={autoFocus}
          value={value}
          onChange={(event) => {
            onChange(event.target.value);
          }}
        />
        <button
          type="button"
          className="field-action"
          aria-label={toggleLabel}
          title={toggleLabel}
          aria-pressed={shown}
          onClick={() => {
            setShown((current) => !current);
          }}
        >
          <svg viewBox="0 0 24 24" aria-hidden="true">
            <path d="M2 12s3.6-7 10-7 10 7 10 7-3.6 7-10 7S2 12 2 12z" />
            <circle cx="12" cy="12" r="3" />
            {shown && <path d="M4 4l16 16" />}
          </svg>
        </button>
      </span>
    </label>
  );
}
