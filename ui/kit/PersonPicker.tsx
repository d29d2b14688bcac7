import { Check, X } from 'lucide-react';
import './kit.css';
import { useState, type ReactNode } from 'react';
import type { User } from '../service/records';
import { Avatar } from './Avatar';
import { firstName, matchPeople, selfFirst, type PersonField } from './people';

/** Several people toggled on and off, shown as chips; people already in are listed but not offered. */
interface Many {
  kind: 'many';
  selection: readonly string[];
  onToggle: (userId: string) => void;
  /** Names the chips of the chosen people. */
  chipsLabel: string;
  alreadyIn?: readonly string[];
}

/** One person, acted on at once; the person being acted on shows `busyText` and the rest wait. */
interface One {
  kind: 'one';
  onPick: (userId: string) => void;
  busyId: string | null;
  busyText: string;
}

interface Props {
  people: readonly User[];
  meId: string;
  /** The search field's name and placeholder. */
  searchLabel: string;
  fields: readonly PersonField[];
  choice: Many | One;
  /** The query, when the caller also reads it (to look an address up, say). */
  query?: string;
  onQueryChange?: (query: string) => void;
  /** The current user at the top of the matches. */
  meFirst?: boolean;
  secondLine?: (person: User) => string | undefined;
  avatarSize?: number;
  /** Shown between the chips and the list. */
  children?: ReactNode;
}

/** A searchable list of people to choose one or several from. */
export function PersonPicker({
  people,
  meId,
  searchLabel,
  fields,
  choice,
  query: controlled,
  onQueryChange,
  meFirst = false,
  secondLine = (person) => person.role ?? person.email,
  avatarSize = 28,
  children,
}: Props) {
  const [own, setOwn] = useState('');
  const query = controlled ?? own;
  const matches = matchPeople(people, query, fields);
  const shown = meFirst ? selfFirst(matches, meId) : matches;
  const nameOf = (id: string) => people.find((person) => person.id === id)?.name ?? id;

  return (
    <div className="kit-member-picker">
      <input
        className="kit-search"
        aria-label={searchLabel}
        placeholder={searchLabel}
        value={query}
        onChange={(event) => {
          setOwn(event.target.value);
          onQueryChange?.(event.target.value);
        }}
      />
      {choice.kind === 'many' && choice.selection.length > 0 && (
        <ul className="kit-chips" aria-label={choice.chipsLabel}>
          {choice.selection.map((id) => (
            <li key={id}>
              <button
                type="button"
                aria-label={`Remover ${nameOf(id)}`}
                onClick={() => choice.onToggle(id)}
              >
                {firstName(nameOf(id))} <X size={12} aria-hidden="true" />
              </button>
            </li>
          ))}
        </ul>
      )}
      {children}
      <ul className="kit-people">
        {shown.length === 0 && <li className="kit-muted">Nenhuma pessoa encontrada.</li>}
        {shown.map((person) => (
          <li key={person.id}>
            <PersonButton
              person={person}
              isMe={person.id === meId}
              secondLine={secondLine(person)}
              avatarSize={avatarSize}
              choice={choice}
            />
          </li>
        ))}
      </ul>
    </div>
  );
}

function PersonButton({
  person,
  isMe,
  secondLine,
  avatarSize,
  choice,
}: {
  person: User;
  isMe: boolean;
  secondLine: string | undefined;
  avatarSize: number;
  choice: Many | One;
}) {
  const member = choice.kind === 'many' && (choice.alreadyIn ?? []).includes(person.id);
  const chosen = choice.kind === 'many' && choice.selection.includes(person.id);
  const busy = choice.kind === 'one' && choice.busyId === person.id;
  return (
    <button
      type="button"
      className="kit-person"
      disabled={member || (choice.kind === 'one' && choice.busyId !== null)}
      aria-pressed={choice.kind === 'many' && !member ? chosen : undefined}
      onClick={() =>
        choice.kind === 'many' ? choice.onToggle(person.id) : choice.onPick(person.id)
      }
    >
      <Avatar user={person} size={avatarSize} />
      <span className="kit-person-text">
        <span>
          {person.name}
          {isMe && ' (Você)'}
          {person.external && ' Externo'}
        </span>
        <span className="kit-muted">{secondLine}</span>
      </span>
      {member && <span className="kit-muted">Participa</span>}
      {chosen && <Check size={16} aria-hidden="true" />}
      {busy && <span className="kit-muted">{choice.busyText}</span>}
    </button>
  );
}

/** `list` with `id` added, or taken out when already there. */
export function toggled(list: readonly string[], id: string): string[] {
  return list.includes(id) ? list.filter((item) => item !== id) : [...list, id];
}
