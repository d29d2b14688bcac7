import { useEffect, useState } from 'react';
import type { User } from '../../service/records';
import { useActions, useMe, usePeople } from '../../workspace/AppProvider';
import { ErrorLine } from '../../kit/fields';
import { Dialog } from '../../kit/Dialog';
import { PersonPicker, toggled } from '../../kit/PersonPicker';

export const LOOKUP_DELAY_MS = 300;
const COMPLETE_EMAIL = /^[^@\s]+@[^@\s]+\.[^@\s]+$/;

function secondLine(person: User, meId: string): string {
  if (person.id === meId) return 'Anotações pessoais';
  if (person.external) return person.email ?? 'Equipe interna';
  return person.role ?? person.email ?? '';
}

/** Starts a direct conversation with one person, or a group with several. */
export function NewConversationModal({ onClose }: { onClose: () => void }) {
  const users = usePeople((state) => state.users);
  const me = useMe();
  const { startDm, startGroup, mergeUsers, refreshUsers, lookupUser } = useActions();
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
      lookupUser(address)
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
  }, [query, users, lookupUser]);

  const known = users.some((user) => user.id === me.id) ? users : [me, ...users];
  const candidates = [
    ...known,
    ...extra.filter((person) => !known.some((user) => user.id === person.id)),
  ];
  const groupMode = selected.length >= 2;

  const toggle = (id: string) => setSelected((list) => toggled(list, id));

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
    <Dialog
      title="Nova conversa"
      onClose={onClose}
      footer={
        <>
          <span className="kit-muted">{footerText}</span>
          <button
            type="button"
            className="kit-button kit-primary"
            disabled={selected.length === 0 || busy}
            onClick={() => void confirm()}
          >
            {busy ? 'Iniciando…' : groupMode ? 'Criar grupo' : 'Conversar'}
          </button>
        </>
      }
    >
      <PersonPicker
        people={candidates}
        meId={me.id}
        searchLabel="Buscar por nome, cargo, setor ou e-mail completo"
        fields={['name', 'role', 'department', 'email']}
        query={query}
        onQueryChange={setQuery}
        meFirst
        secondLine={(person) => secondLine(person, me.id)}
        avatarSize={30}
        choice={{ kind: 'many', selection: selected, onToggle: toggle, chipsLabel: 'Selecionadas' }}
      >
        {groupMode && (
          <input
            className="kit-search"
            aria-label="Nome do grupo"
            placeholder="Nome do grupo"
            value={groupName}
            onChange={(event) => setGroupName(event.target.value)}
          />
        )}
      </PersonPicker>
      <ErrorLine text={error} />
    </Dialog>
  );
}
