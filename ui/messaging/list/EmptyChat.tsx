import type { User } from '../../service/records';
import { Avatar } from '../../kit/Avatar';
import { BOT_ID } from '../../kit/people';
import { firstName } from '../../kit/people';

interface Props {
  users: User[];
  meId: string;
  onNew: () => void;
  onStart: (userId: string) => void;
}

export function EmptyChat({ users, meId, onNew, onStart }: Props) {
  const people = users.filter((user) => user.id !== meId && user.id !== BOT_ID).slice(0, 6);
  return (
    <section className="msg-empty-chat" aria-label="Suas conversas">
      <h2>Suas conversas</h2>
      <p className="kit-muted">
        Selecione uma conversa à esquerda ou inicie uma nova para falar com o time.
      </p>
      <button type="button" className="kit-button kit-primary" onClick={onNew}>
        Nova conversa
      </button>
      {people.length > 0 && (
        <>
          <h3 className="kit-section-title">Pessoas para conversar</h3>
          <ul className="msg-people-cards">
            {people.map((person) => (
              <li key={person.id}>
                <button type="button" onClick={() => onStart(person.id)}>
                  <Avatar user={person} size={44} />
                  <strong>{firstName(person.name)}</strong>
                  <span className="kit-muted">{person.role}</span>
                </button>
              </li>
            ))}
          </ul>
        </>
      )}
    </section>
  );
}
