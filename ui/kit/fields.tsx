import './kit.css';

interface TextFieldProps {
  label: string;
  placeholder?: string;
  value: string;
  onChange: (value: string) => void;
  onEnter?: () => void;
}

/** A one-line field named by its label (shown as the placeholder unless one is given). */
export function TextField({
  label,
  placeholder = label,
  value,
  onChange,
  onEnter,
}: TextFieldProps) {
  return (
    <input
      className="kit-search"
      aria-label={label}
      placeholder={placeholder}
      value={value}
      onChange={(event) => onChange(event.target.value)}
      onKeyDown={(event) => {
        if (event.key === 'Enter') onEnter?.();
      }}
    />
  );
}

interface SwitchProps {
  label: string;
  hint: string;
  checked: boolean;
  onChange: (checked: boolean) => void;
}

export function SwitchField({ label, hint, checked, onChange }: SwitchProps) {
  return (
    <label className="kit-check">
      <input
        type="checkbox"
        role="switch"
        checked={checked}
        onChange={(event) => onChange(event.target.checked)}
      />
      <span>
        {label}
        <span className="kit-muted">{hint}</span>
      </span>
    </label>
  );
}

interface ConfirmFooterProps {
  note: string;
  label: string;
  busyLabel: string;
  busy: boolean;
  disabled: boolean;
  onConfirm: () => void;
}

/** A dialog's foot: a short note and the confirming button, which names the work while it runs. */
export function ConfirmFooter({
  note,
  label,
  busyLabel,
  busy,
  disabled,
  onConfirm,
}: ConfirmFooterProps) {
  return (
    <>
      <span className="kit-muted">{note}</span>
      <button
        type="button"
        className="kit-button kit-primary"
        disabled={disabled || busy}
        onClick={onConfirm}
      >
        {busy ? busyLabel : label}
      </button>
    </>
  );
}

export function ErrorLine({ text }: { text: string }) {
  return text ? (
    <p className="kit-error" role="alert">
      {text}
    </p>
  ) : null;
}

export interface Choice<T extends string> {
  value: T;
  label: string;
}

interface ChoiceFieldProps<T extends string> {
  label: string;
  value: T;
  choices: readonly Choice<T>[];
  onChange: (value: T) => void;
  disabled?: boolean;
  /** The name is shown by the row around the field, so it only names it for assistive technology. */
  labelHidden?: boolean;
}

/** One choice among several, as a drop-down named by its label. */
export function ChoiceField<T extends string>({
  label,
  value,
  choices,
  onChange,
  disabled = false,
  labelHidden = false,
}: ChoiceFieldProps<T>) {
  const select = (
    <select
      aria-label={labelHidden ? label : undefined}
      value={value}
      disabled={disabled}
      onChange={(event) => {
        // Only the choices given are offered, so the value is one of them.
        onChange(event.target.value as T);
      }}
    >
      {choices.map((choice) => (
        <option key={choice.value} value={choice.value}>
          {choice.label}
        </option>
      ))}
    </select>
  );
  return labelHidden ? (
    select
  ) : (
    <label>
      {label}
      {select}
    </label>
  );
}
