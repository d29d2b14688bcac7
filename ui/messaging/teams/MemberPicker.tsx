import { Check, X } from 'lucide-react';
import { useEffect, useState } from 'react';
import { Avatar } from '../../workspace/Avatar';
import { useStore } from '../../workspace/AppProvider';
import { matchPeople } from '../common/people';
import { firstName } from '../common/timeTexts';

interface Props {
  selection: string[];
  onToggle: (userId: string) => void;
  alreadyIn?: string[];
  excludeSelf?: boolean;
}

export function MemberPicker({ selection, onToggle, alreadyIn = [], excludeSelf = false }: Props) {
  const { users, me, refreshUsers } = useStore();
  const [query, setQuery] = useState('');

  useEffect(() => {
    void refreshUsers();
  }, [refreshUsers]);

  const candidates = matchPeople(
    users.filter((user) => !excludeSelf || user.id !== me.id),
    query,
    ['name', 'role', 'department'],
  );

  return (
    <div className="msg-member-picker">
      {selection.length > 0 && (
        <ul className="msg-chips" aria-label="Escolhidas">
          {selection.map((id) => (
            <li key={id}>
              <button
                type="button"
                onClick={() => onToggle(id)}
                aria-label={`Remover ${users.find((u) => u.id === id)?.name ?? id}`}
              >
                {firstName(users.find((u) => u.id === id)?.name ?? id)}{' '}
                <X size={12} aria-hidden="true" />
              </button>
            </li>
          ))}
        </ul>
      )}
      <input
        className="msg-search"
        aria-label="Buscar pessoas por nome, cargo ou setor"
        placeholder="Buscar pessoas por nome, cargo ou setor"
        value={query}
        onChange={(event) => setQuery(event.target.value)}
      />
      <ul className="msg-people">
        {candidates.length === 0 && <li className="msg-muted">Nenhuma pessoa encontrada.</li>}
        {candidates.map((person) => {
          const member = alreadyIn.includes(person.id);
          const chosen = selection.includes(person.id);
          return (
            <li key={person.id}>
              <button
                type="button"
                className="msg-person"
                disabled={member}
                aria-pressed={member ? undefined : chosen}
                onClick={() => onToggle(person.id)}
              >
                <Avatar user={person} size={28} />
                <span className="msg-person-text">
                  <span>
                    {person.name}
                    {person.id === me.id && ' (Você)'}
                  </span>
                  <span className="msg-muted">{person.role ?? person.email}</span>
                </span>
                {member ? (
                  <span className="msg-muted">Participa</span>
                ) : (
                  chosen && <Check size={16} aria-hidden="true" />
                )}
              </button>
            </li>
          );
        })}
      </ul>
    </div>
  );
}

export function toggled(list: string[], id: string): string[] {
  return list.includes(id) ? list.filter((item) => item !== id) : [...list, id];
}
