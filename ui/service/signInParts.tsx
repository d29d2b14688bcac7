import type { FormEvent, ReactNode } from 'react';
import './fields.css';
import type { StageProps } from './stageProps';

/** A stage's form: submitting runs the stage's action instead of loading a page. */
export function StageForm({ onSubmit, children }: { onSubmit: () => void; children: ReactNode }) {
  return (
    <form
      className="signin-form"
      onSubmit={(event: FormEvent) => {
        event.preventDefault();
        onSubmit();
      }}
    >
      {children}
    </form>
  );
}

export function StageHead({ title, children }: { title: string; children: ReactNode }) {
  return (
    <div className="signin-stage-head">
      <h2>{title}</h2>
      <p>{children}</p>
    </div>
  );
}

export function StageError({ error }: { error: string }) {
  return error ? (
    <div className="signin-error" role="alert">
      {error}
    </div>
  ) : null;
}

/** An address of the organisation's own kind, shown in the empty account fields. */
export const ACCOUNT_EMAIL_PLACEHOLDER = 'voce@empresa.com.br';

interface EmailFieldProps extends StageProps {
  label: string;
  field: 'username' | 'codeEmail' | 'recoveryEmail';
  placeholder?: string;
  autoFocus?: boolean;
}

/** An address field: the browser itself refuses a non-empty text that is not an e-mail. */
export function EmailField({
  label,
  field,
  state,
  actions,
  placeholder,
  autoFocus,
}: EmailFieldProps) {
  return (
    <label className="field">
      <span className="field-label">{label}</span>
      <input
        type="email"
        name={field}
        autoComplete="username"
        placeholder={placeholder}
        autoFocus={autoFocus}
        value={state[field]}
        onChange={(event) => {
          actions.edit(field, event.target.value);
        }}
      />
    </label>
  );
}

interface DigitsFieldProps {
  label: string;
  value: string;
  placeholder: string;
  onChange: (value: string) => void;
}

/** A one-time code field; the caller shapes what is typed and decides how it reads. */
export function DigitsField({ label, value, placeholder, onChange }: DigitsFieldProps) {
  return (
    <label className="field">
      <span className="field-label">{label}</span>
      <input
        className="code-input"
        inputMode="numeric"
        autoComplete="one-time-code"
        autoFocus
        placeholder={placeholder}
        value={value}
        onChange={(event) => {
          onChange(event.target.value);
        }}
      />
    </label>
  );
}

export function SubmitButton({
  busy,
  disabled = false,
  label,
  busyLabel,
}: {
  busy: boolean;
  disabled?: boolean;
  label: string;
  busyLabel: string;
}) {
  return (
    <button type="submit" className="btn btn-primary signin-submit" disabled={busy || disabled}>
      {busy ? busyLabel : label}
    </button>
  );
}

export function BackButton({ label, onClick }: { label: string; onClick: () => void }) {
  return (
    <button type="button" className="link-button signin-back" onClick={onClick}>
      {label}
    </button>
  );
}
