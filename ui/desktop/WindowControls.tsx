import type { ReactNode } from 'react';
import { desktopHost } from './host';
import { closeWindow, minimizeWindow, toggleMaximizeWindow } from './windowControl';
import './WindowControls.css';

interface Props {
  maximize?: boolean;
}

interface ControlProps {
  label: string;
  onPress: () => Promise<void>;
  className?: string;
  children: ReactNode;
}

function WindowControl({ label, onPress, className, children }: ControlProps) {
  return (
    <button
      type="button"
      className={className ? `window-control ${className}` : 'window-control'}
      title={label}
      aria-label={label}
      onClick={() => void onPress()}
    >
      <svg viewBox="0 0 12 12" aria-hidden="true">
        {children}
      </svg>
    </button>
  );
}

/** Only the desktop host draws no frame of its own; a browser window keeps its buttons. */
export function WindowControls({ maximize = true }: Props) {
  if (!desktopHost()) return null;
  return (
    <div className="window-controls no-drag">
      <WindowControl label="Minimizar" onPress={minimizeWindow}>
        <path d="M2 6.5h8" />
      </WindowControl>
      {maximize && (
        <WindowControl label="Maximizar" onPress={toggleMaximizeWindow}>
          <rect x="2.5" y="2.5" width="7" height="7" rx="1" />
        </WindowControl>
      )}
      <WindowControl label="Fechar" onPress={closeWindow} className="window-control-close">
        <path d="M3 3l6 6M9 3l-6 6" />
      </WindowControl>
    </div>
  );
}
