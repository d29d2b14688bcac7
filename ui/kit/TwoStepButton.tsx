import { useState } from 'react';
import './kit.css';

interface Props {
  label: string;
  /** What the button reads once pressed; pressing it again acts. */
  confirmLabel: string;
  disabled: boolean;
  onConfirm: () => void;
}

/** A warning-coloured action that asks to be pressed a second time before it runs. */
export function TwoStepButton({ label, confirmLabel, disabled, onConfirm }: Props) {
  const [confirming, setConfirming] = useState(false);
  return (
    <button
      type="button"
      className="kit-button kit-danger"
      disabled={disabled}
      onClick={() => (confirming ? onConfirm() : setConfirming(true))}
    >
      {confirming ? confirmLabel : label}
    </button>
  );
}
