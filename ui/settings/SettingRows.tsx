import { Volume2 } from 'lucide-react';
import { useId, type ReactNode } from 'react';
import { ChoiceField } from '../kit/fields';

interface RowProps {
  t: string;
  d?: string;
  children: ReactNode;
}

export function SettingRow({ t, d, children }: RowProps) {
  return (
    <div className="settings-row">
      <div className="settings-row-text">
        <span className="settings-row-title">{t}</span>
        {d && <span className="settings-row-desc">{d}</span>}
      </div>
      <div className="settings-row-control">{children}</div>
    </div>
  );
}

interface ToggleProps {
  t: string;
  d: string;
  on: boolean;
  onChange: (on: boolean) => void;
}

/** A settings row with a switch named by the row's title. */
export function Toggle({ t, d, on, onChange }: ToggleProps) {
  const descId = useId();
  return (
    <div className="settings-row">
      <div className="settings-row-text">
        <span className="settings-row-title">{t}</span>
        <span className="settings-row-desc" id={descId}>
          {d}
        </span>
      </div>
      <button
        type="button"
        role="switch"
        aria-checked={on}
        aria-label={t}
        aria-describedby={descId}
        className={`settings-switch${on ? ' on' : ''}`}
        onClick={() => {
          onChange(!on);
        }}
      >
        <span className="settings-switch-knob" aria-hidden="true" />
      </button>
    </div>
  );
}

export interface SoundChoice {
  id: string;
  label: string;
}

interface SoundRowProps {
  t: string;
  value: string;
  options: readonly SoundChoice[];
  disabled: boolean;
  onChange: (id: string) => void;
  /** Plays a sound once; without it there is nothing to preview. */
  onPreview?: (id: string) => void;
}

export function SoundRow({ t, value, options, disabled, onChange, onPreview }: SoundRowProps) {
  return (
    <div
      className={`settings-row${disabled ? ' settings-row-disabled' : ''}`}
      aria-disabled={disabled}
    >
      <div className="settings-row-text">
        <span className="settings-row-title">{t}</span>
      </div>
      <div className="settings-row-control">
        <button
          type="button"
          className="settings-icon-button"
          title="Ouvir"
          aria-label="Ouvir"
          disabled={disabled || value === 'none' || !onPreview}
          onClick={() => onPreview?.(value)}
        >
          <Volume2 size={16} aria-hidden="true" />
        </button>
        <ChoiceField
          label={t}
          labelHidden
          value={value}
          choices={options.map((option) => ({ value: option.id, label: option.label }))}
          disabled={disabled}
          onChange={onChange}
        />
      </div>
    </div>
  );
}

interface SegmentsProps<T extends string> {
  label: string;
  value: T;
  choices: readonly [T, string][];
  onChange: (value: T) => void;
}

/** One choice among a few, as a group of pressed/unpressed buttons. */
export function Segments<T extends string>({ label, value, choices, onChange }: SegmentsProps<T>) {
  return (
    <div className="settings-segments" role="group" aria-label={label}>
      {choices.map(([id, text]) => (
        <button
          key={id}
          type="button"
          aria-pressed={value === id}
          className={value === id ? 'selected' : undefined}
          onClick={() => {
            onChange(id);
          }}
        >
          {text}
        </button>
      ))}
    </div>
  );
}
