import { Check } from 'lucide-react';
import { useEffect, useRef } from 'react';
import type { Presence } from '../../service/records';
import { useStore } from '../AppProvider';
import { Avatar } from '../Avatar';
import { useDismiss } from './useDismiss';
import './PresenceMenu.css';

export const OPTIONS: readonly [Presence, string][] = [
  ['available', 'Disponível'],
  ['busy', 'Ocupado'],
  ['dnd', 'Não perturbe'],
  ['away', 'Ausente'],
  ['offline', 'Aparecer offline'],
];

/** The user's own card: presence choice, status message and sign-out. */
export function PresenceMenu({ onClose }: { onClose: () => void }) {
  const { me, setPresence, logout } = useStore();
  const ref = useRef<HTMLDivElement>(null);
  useDismiss(ref, onClose, '.rail-me');
  useEffect(() => {
    ref.current?.querySelector<HTMLElement>('[role="menuitemradio"][aria-checked="true"]')?.focus();
  }, []);

  const onKeyDown = (event: React.KeyboardEvent) => {
    if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
    event.preventDefault();
    const items = [...(ref.current?.querySelectorAll<HTMLElement>('[role^="menuitem"]') ?? [])];
    const at = items.indexOf(document.activeElement as HTMLElement);
    const step = event.key === 'ArrowDown' ? 1 : -1;
    items[(at + step + items.length) % items.length]?.focus();
  };

  return (
    <div className="presence-menu" ref={ref} role="menu" aria-label={me.name} onKeyDown={onKeyDown}>
      <div className="presence-menu-head">
        <Avatar user={me} size={40} />
        <div>
          <strong>{me.name}</strong>
          {me.role && <span>{me.role}</span>}
        </div>
      </div>
      {OPTIONS.map(([status, label]) => (
        <button
          key={status}
          type="button"
          role="menuitemradio"
          aria-checked={me.presence === status}
          className="presence-menu-item"
          onClick={() => {
            void setPresence(status).catch(() => undefined);
            onClose();
          }}
        >
          <span className={`presence-swatch presence-${status}`} aria-hidden="true" />
          <span className="presence-menu-label">{label}</span>
          {me.presence === status && <Check size={15} aria-hidden="true" />}
        </button>
      ))}
      <hr />
      <button type="button" role="menuitem" className="presence-menu-item" onClick={onClose}>
        Definir mensagem de status
      </button>
      <button
        type="button"
        role="menuitem"
        className="presence-menu-item danger"
        onClick={() => void logout()}
      >
        Sair da conta
      </button>
    </div>
  );
}
