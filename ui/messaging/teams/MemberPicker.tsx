import { useEffect } from 'react';
import { PersonPicker } from '../../kit/PersonPicker';
import { useActions, useMe, usePeople } from '../../workspace/AppProvider';

interface Props {
  selection: string[];
  onToggle: (userId: string) => void;
  alreadyIn?: string[];
  excludeSelf?: boolean;
}

/** The organisation's people to add to a team or conversation, read again on opening. */
export function MemberPicker({ selection, onToggle, alreadyIn = [], excludeSelf = false }: Props) {
  const users = usePeople((state) => state.users);
  const me = useMe();
  const { refreshUsers } = useActions();

  useEffect(() => {
    void refreshUsers();
  }, [refreshUsers]);

  return (
    <PersonPicker
      people={users.filter((user) => !excludeSelf || user.id !== me.id)}
      meId={me.id}
      searchLabel="Buscar pessoas por nome, cargo ou setor"
      fields={['name', 'role', 'department']}
      choice={{ kind: 'many', selection, onToggle, chipsLabel: 'Escolhidas', alreadyIn }}
    />
  );
}
