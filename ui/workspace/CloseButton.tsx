import { X } from 'lucide-react';

/** The "Fechar" cross of an overlay's head. */
export function CloseButton({ className, onClose }: { className: string; onClose: () => void }) {
  return (
    <button
      type="button"
      className={className}
      aria-label="Fechar"
      title="Fechar"
      onClick={onClose}
    >
      <X size={18} aria-hidden="true" />
    </button>
  );
}
