import { closeWindow, minimizeWindow, toggleMaximizeWindow } from './windowControl';
import './WindowControls.css';

interface Props {
  maximize?: boolean;
}

export function WindowControls({ maximize = true }: Props) {
  return (
    <div className="window-controls no-drag">
      <button
        type="button"
        className="window-control"
        title="Minimizar"
        aria-label="Minimizar"
        onClick={() => void minimizeWindow()}
      >
        <svg viewBox="0 0 12 12" aria-hidden="true">
          <path d="M2 6.5h8" />
        </svg>
      </button>
      {maximize && (
        <button
          type="button"
          className="window-control"
          title="Maximizar"
          aria-label="Maximizar"
          onClick={() => void toggleMaximizeWindow()}
        >
          <svg viewBox="0 0 12 12" aria-hidden="true">
            <rect x="2.5" y="2.5" width="7" height="7" rx="1" />
          </svg>
        </button>
      )}
      <button
        type="button"
        className="window-control window-control-close"
        title="Fechar"
        aria-label="Fechar"
        onClick={() => void closeWindow()}
      >
        <svg viewBox="0 0 12 12" aria-hidden="true">
          <path d="M3 3l6 6M9 3l-6 6" />
        </svg>
      </button>
    </div>
  );
}
