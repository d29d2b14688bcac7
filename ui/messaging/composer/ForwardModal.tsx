import { Share2 } from 'lucide-react';
import { useState } from 'react';
import type { Message } from '../../service/records';
import { Avatar } from '../../kit/Avatar';
import { useActions, useMe, usePeople, useUserById } from '../../workspace/AppProvider';
import { Dialog } from '../../kit/Dialog';
import { PersonPicker } from '../../kit/PersonPicker';
import { forwardToPerson } from './forward';

interface Props {
  message: Message;
  onClose: () => void;
  onDone: () => void;
}

/** Sends a copy of a message to one person's direct conversation (or to the user's own notes). */
export function ForwardModal({ message, onClose, onDone }: Props) {
  const users = usePeople((state) => state.users);
  const me = useMe();
  const userById = useUserById();
  const { refreshChannels } = useActions();
  const [running, setRunning] = useState<string | null>(null);
  const author = userById(message.authorId);
  const who = message.authorId === me.id ? 'Você' : (author?.name ?? 'Desconhecido');

  const forwardTo = async (userId: string) => {
    if (running) return;
    setRunning(userId);
    try {
      await forwardToPerson(userId, message.id);
      await refreshChannels();
      onDone();
    } catch {
      // The dialog stays open for another try.
    } finally {
      setRunning(null);
    }
  };

  return (
    <Dialog title="Encaminhar mensagem" onClose={onClose}>
      <p className="msg-forward-source">
        <Share2 size={14} aria-hidden="true" /> Mensagem de {who}
      </p>
      <div className="msg-forward-card">
        {author && <Avatar user={author} size={28} presence={false} />}
        <div>
          <strong>{author?.name ?? who}</strong>
          <p>{message.text}</p>
        </div>
      </div>
      <h3 className="kit-section-title">Encaminhar para</h3>
      <PersonPicker
        people={users}
        meId={me.id}
        searchLabel="Buscar pessoa por nome, cargo ou setor"
        fields={['name', 'role', 'department']}
        meFirst
        secondLine={(person) =>
          person.id === me.id ? 'Anotações pessoais' : (person.role ?? person.email)
        }
        avatarSize={30}
        choice={{
          kind: 'one',
          onPick: (id) => void forwardTo(id),
          busyId: running,
          busyText: 'Enviando…',
        }}
      />
    </Dialog>
  );
}
