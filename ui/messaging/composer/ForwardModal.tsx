import { Share2 } from 'lucide-react';
import { useState } from 'react';
import { client } from '../../service/client';
import type { Message } from '../../service/records';
import { Avatar } from '../../workspace/Avatar';
import { useStore } from '../../workspace/AppProvider';
import { Modal } from '../common/Modal';
import { matchPeople, selfFirst } from '../common/people';

interface Props {
  message: Message;
  onClose: () => void;
  onDone: () => void;
}

/** Sends a copy of a message to one person's direct conversation (or to the user's own notes). */
export function ForwardModal({ message, onClose, onDone }: Props) {
  const { users, me, userById, refreshChannels } = useStore();
  const [query, setQuery] = useState('');
  const [running, setRunning] = useState<string | null>(null);
  const author = userById(message.authorId);
  const who = message.authorId === me.id ? 'Você' : (author?.name ?? 'Desconhecido');
  const people = selfFirst(matchPeople(users, query, ['name', 'role', 'department']), me.id);

  const forwardTo = async (userId: string) => {
    if (running) return;
    setRunning(userId);
    try {
      const channelId = await client.createDm(userId);
      await client.forwardMessage(channelId, message.id);
      await refreshChannels();
      onDone();
    } catch {
      // The dialog stays open for another try.
    } finally {
      setRunning(null);
    }
  };

  return (
    <Modal title="Encaminhar mensagem" onClose={onClose}>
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
      <h3 className="msg-section-title">Encaminhar para</h3>
      <input
        className="msg-search"
        aria-label="Buscar pessoa por nome, cargo ou setor"
        placeholder="Buscar pessoa por nome, cargo ou setor"
        value={query}
        onChange={(event) => setQuery(event.target.value)}
      />
      <ul className="msg-people">
        {people.length === 0 && <li className="msg-muted">Nenhuma pessoa encontrada.</li>}
        {people.map((person) => (
          <li key={person.id}>
            <button
              type="button"
              className="msg-person"
              disabled={running !== null}
              onClick={() => void forwardTo(person.id)}
            >
              <Avatar user={person} size={30} />
              <span className="msg-person-text">
                <span>
                  {person.name}
                  {person.id === me.id && ' (Você)'}
                </span>
                <span className="msg-muted">
                  {person.id === me.id ? 'Anotações pessoais' : (person.role ?? person.email)}
                </span>
              </span>
              {running === person.id && <span className="msg-muted">Enviando…</span>}
            </button>
          </li>
        ))}
      </ul>
    </Modal>
  );
}
