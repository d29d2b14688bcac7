import { useState } from 'react';
import { Avatar } from '../../kit/Avatar';
import { useMe, useUserById } from '../../workspace/AppProvider';
import { ErrorLine } from '../../kit/fields';
import { failureText } from './identity';
import { memberChanges, type ChannelMember } from './members';
import { toggled } from '../../kit/PersonPicker';
import { MemberPicker } from './MemberPicker';

interface Props {
  channelId: string;
  members: ChannelMember[];
  /** After someone was added or removed: read the members and the lists again. */
  onChanged: () => Promise<void>;
  /** The dialog's one busy flag, shared with its other actions. */
  busy: boolean;
  setBusy: (busy: boolean) => void;
  /** Runs an action under the busy flag, showing its failure (or `fallback`) in the dialog. */
  run: (work: () => Promise<void>, fallback: string) => Promise<void>;
}

/** Who is in a conversation, with "Remover" for its owner, and the picker that adds more people. */
export function MembersEditor({ channelId, members, onChanged, busy, setBusy, run }: Props) {
  const me = useMe();
  const userById = useUserById();
  const [adding, setAdding] = useState<string[]>([]);
  const [rowError, setRowError] = useState<{ userId: string; text: string } | null>(null);

  // A refusal is shown on the member's own row, where the person clicked.
  const removeMember = async (userId: string) => {
    setBusy(true);
    setRowError(null);
    try {
      await memberChanges.remove(channelId, userId);
      await onChanged();
    } catch (failure) {
      setRowError({ userId, text: failureText(failure, 'Falha ao remover.') });
    } finally {
      setBusy(false);
    }
  };

  const add = () =>
    run(async () => {
      await memberChanges.add(channelId, adding);
      setAdding([]);
      await onChanged();
    }, 'Falha ao adicionar.');

  // The service also lets a team's owner remove people; the members list names only the conversation's.
  const mayRemove = members.some((member) => member.id === me.id && member.role === 'owner');

  return (
    <>
      <ul className="kit-people">
        {members.map((member) => {
          const person = userById(member.id);
          return (
            <li key={member.id} className="kit-person">
              {person ? (
                <Avatar user={person} size={28} />
              ) : (
                <span className="msg-glyph" aria-hidden="true">
                  ?
                </span>
              )}
              <span className="kit-person-text">
                <span>
                  {member.name}
                  {member.id === me.id && ' (Você)'}
                </span>
                <span className="kit-muted">
                  {member.role === 'owner' ? 'Dono' : (member.email ?? 'Membro')}
                </span>
              </span>
              {mayRemove && member.id !== me.id && (
                <button
                  type="button"
                  className="kit-button"
                  disabled={busy}
                  onClick={() => void removeMember(member.id)}
                >
                  Remover
                </button>
              )}
              {rowError?.userId === member.id && <ErrorLine text={rowError.text} />}
            </li>
          );
        })}
      </ul>
      <h3 className="kit-section-title">Adicionar pessoas</h3>
      <MemberPicker
        selection={adding}
        onToggle={(id) => setAdding((list) => toggled(list, id))}
        alreadyIn={members.map((member) => member.id)}
      />
      <div className="kit-row-end">
        <span className="kit-muted">
          {adding.length > 0 ? `${adding.length} selecionado(s)` : 'Selecione para adicionar'}
        </span>
        <button
          type="button"
          className="kit-button kit-primary"
          disabled={adding.length === 0 || busy}
          onClick={() => void add()}
        >
          {busy ? 'Adicionando…' : 'Adicionar'}
        </button>
      </div>
    </>
  );
}
