import { Check } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import type { Presence } from '../service/records';
import { useActions, useMe } from '../workspace/AppProvider';
import { Avatar } from '../kit/Avatar';
import { useDismiss } from './useDismiss';
import './PresenceMenu.css';

const STATUS_TEXT_MAX = 120;

export const OPTIONS: readonly [Presence, string][] = [
  ['available', 'Disponível'],
  ['busy', 'Ocupado'],
  ['dnd', 'Não perturbe'],
  ['away', 'Ausente'],
  ['offline', 'Aparecer offline'],
];

/** The status line others see beside the presence; saved empty, it clears the line. */
function StatusTextForm({
  initial,
  onSave,
  onCancel,
}: {
  initial: string;
  onSave: (text: string) => void;
  onCancel: () => void;
}) {
  const [text, setText] = useState(initial);
  return (
    <form
      className="presence-status-form"
      onSubmit={(event) => {
        event.preventDefault();
        onSave(text.trim());
      }}
    >
      <input
        aria-label="Mensagem de status"
        placeholder="Ex.: Em reunião até as 15h"
        maxLength={STATUS_TEXT_MAX}
        value={text}
        autoFocus
        onChange={(event) => {
          setText(event.target.value);
        }}
        onKeyDown={(event) => {
          // Escape leaves the editor, not the whole menu.
          if (event.key === 'Escape') {
            event.stopPropagation();
            onCancel();
          }
        }}
      />
      <div className="presence-status-actions">
        <button type="button" className="btn" onClick={() => onSave('')}>
          Limpar
        </button>
        <button type="submit" className="btn btn-primary">
          Salvar
        </button>
      </div>
    </form>
  );
}

/** The user's own card: presence choice, status message and sign-out. */
export function PresenceMenu({ onClose }: { onClose: () => void }) {
  const me = useMe();
  const { setPresence, logout } = useActions();
  const ref = useRef<HTMLDivElement>(null);
  const [editing, setEditing] = useState(false);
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
      {editing ? (
        <StatusTextForm
          initial={me.statusText ?? ''}
          onSave={(text) => {
            void setPresence(me.presence, text).catch(() => undefined);
            onClose();
          }}
          onCancel={() => {
            setEditing(false);
          }}
        />
      ) : (
        <button
          type="button"
          role="menuitem"
          className="presence-menu-item"
          onClick={() => {
            setEditing(true);
          }}
        >
          Definir mensagem de status
        </button>
      )}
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
