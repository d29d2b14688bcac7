import { Check, X } from 'lucide-react';
import { useEffect, useState } from 'react';
import { client } from '../../service/client';
import type { User } from '../../service/records';
import { Avatar } from '../../workspace/Avatar';
import { useStore } from '../../workspace/AppProvider';
import { ErrorLine } from '../common/fields';
import { Modal } from '../common/Modal';
import { matchPeople, selfFirst } from '../common/people';
import { firstName } from '../common/timeTexts';

export const LOOKUP_DELAY_MS = 300;
const COMPLETE_EMAIL = /^[^@\s]+@[^@\s]+\.[^@\s]+$/;

function secondLine(person: User, meId: string): string {
  if (person.id === meId) return 'Anotações pessoais';
  if (person.external) return person.email ?? 'Equipe interna';
  return person.role ?? person.email ?? '';
}

/** Starts a direct conversation with one person, or a group with several. */
export function NewConversationModal({ onClose }: { onClose: () => void }) {
  const { users, me, startDm, startGroup, mergeUsers, refreshUsers } = useStore();
  const [query, setQuery] = useState('');
  const [extra, setExtra] = useState<User[]>([]);
  const [selected, setSelected] = useState<string[]>([]);
  const [groupName, setGroupName] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');

  useEffect(() => {
    void refreshUsers();
  }, [refreshUsers]);

  useEffect(() => {
    const address = query.trim().toLowerCase();
    const known = users.some((user) => user.email?.toLowerCase() === address);
    if (!COMPLETE_EMAIL.test(address) || known) return;
    let current = true;
    const timer = setTimeout(() => {
      client
        .lookupUser(address)
        .then((found) => {
          if (current && found)
            setExtra((list) => [...list.filter((p) => p.id !== found.id), found]);
        })
        .catch(() => {
          if (current) setExtra([]);
        });
    }, LOOKUP_DELAY_MS);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [query, users]);

  const known = users.some((user) => user.id === me.id) ? users : [me, ...users];
  const candidates = [
    ...known,
    ...extra.filter((person) => !known.some((user) => user.id === person.id)),
  ];
  const shown = selfFirst(
    matchPeople(candidates, query, ['name', 'role', 'department', 'email']),
    me.id,
  );
  const groupMode = selected.length >= 2;

  const toggle = (id: string) =>
    setSelected((list) => (list.includes(id) ? list.filter((x) => x !== id) : [...list, id]));

  const confirm = async () => {
    if (groupMode && !groupName.trim()) {
      setError('Dê um nome ao grupo.');
      return;
    }
    setBusy(true);
    setError('');
    try {
      mergeUsers(extra.filter((person) => selected.includes(person.id)));
      if (groupMode) await startGroup(groupName.trim(), selected);
      else await startDm(selected[0]);
      onClose();
    } catch (failure) {
      setBusy(false);
      setError(
        failure instanceof Error && failure.message
          ? failure.message
          : 'Não foi possível iniciar a conversa.',
      );
    }
  };

  const footerText =
    selected.length === 0
      ? 'Selecione uma ou mais pessoas'
      : groupMode
        ? `Grupo com ${selected.length} pessoas`
        : 'Conversa direta';

  return (
    <Modal
      title="Nova conversa"
      onClose={onClose}
      footer={
        <>
          <span className="msg-muted">{footerText}</span>
          <button
            type="button"
            className="msg-button msg-primary"
            disabled={selected.length === 0 || busy}
            onClick={() => void confirm()}
          >
            {busy ? 'Iniciando…' : groupMode ? 'Criar grupo' : 'Conversar'}
          </button>
        </>
      }
    >
      <input
        className="msg-search"
        aria-label="Buscar por nome, cargo, setor ou e-mail completo"
        placeholder="Buscar por nome, cargo, setor ou e-mail completo"
        value={query}
        onChange={(event) => setQuery(event.target.value)}
      />
      {selected.length > 0 && (
        <ul className="msg-chips" aria-label="Selecionadas">
          {selected.map((id) => {
            const person = candidates.find((user) => user.id === id);
            return (
              <li key={id}>
                <button
                  type="button"
                  aria-label={`Remover ${person?.name ?? id}`}
                  onClick={() => toggle(id)}
                >
                  {firstName(person?.name ?? id)} <X size={12} aria-hidden="true" />
                </button>
              </li>
            );
          })}
        </ul>
      )}
      {groupMode && (
        <input
          className="msg-search"
          aria-label="Nome do grupo"
          placeholder="Nome do grupo"
          value={groupName}
          onChange={(event) => setGroupName(event.target.value)}
        />
      )}
      <ul className="msg-people">
        {shown.length === 0 && <li className="msg-muted">Nenhuma pessoa encontrada.</li>}
        {shown.map((person) => {
          const chosen = selected.includes(person.id);
          return (
            <li key={person.id}>
              <button
                type="button"
                className="msg-person"
                aria-pressed={chosen}
                onClick={() => toggle(person.id)}
              >
                <Avatar user={person} size={30} />
                <span className="msg-person-text">
                  <span>
                    {person.name}
                    {person.id === me.id && ' (Você)'}
                    {person.external && ' Externo'}
                  </span>
                  <span className="msg-muted">{secondLine(person, me.id)}</span>
                </span>
                {chosen && <Check size={16} aria-hidden="true" />}
              </button>
            </li>
          );
        })}
      </ul>
      <ErrorLine text={error} />
    </Modal>
  );
}
