import { X } from 'lucide-react';
import { IconButton } from './IconButton';

/** The "Fechar" cross of an overlay's head. */
export function CloseButton({ className, onClose }: { className: string; onClose: () => void }) {
  return <IconButton label="Fechar" icon={X} className={className} onClick={onClose} />;
}
