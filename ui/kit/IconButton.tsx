import type { LucideIcon } from 'lucide-react';
import './kit.css';
import type { MouseEvent } from 'react';

interface Props {
  /** Tooltip and accessible name. */
  label: string;
  icon: LucideIcon;
  size?: number;
  className?: string;
  onClick: (event: MouseEvent<HTMLButtonElement>) => void;
}

/** A button drawn as an icon alone, named by its tooltip. */
export function IconButton({
  label,
  icon: Icon,
  size = 18,
  className = 'kit-icon-button',
  onClick,
}: Props) {
  return (
    <button type="button" className={className} title={label} aria-label={label} onClick={onClick}>
      <Icon size={size} aria-hidden="true" />
    </button>
  );
}
