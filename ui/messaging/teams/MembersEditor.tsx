import { useCallback, useEffect, useState } from 'react';
import { client } from '../../service/client';
import type { ChannelMember } from '../../service/facade/conversations';
import { Avatar } from '../../kit/Avatar';
import { useStore } from '../../workspace/AppProvider';
import { ErrorLine } from '../../kit/fields';
import { failureText } from './identity';
import { toggled } from '../../kit/PersonPicker';
import { MemberPicker } from './MemberPicker';

/**
 * One busy flag and one error line for all of a dialog's actions. `run` shows a failure's own text (else
 * `fallback`) and, with `close`, ends the dialog after a success.
 */
export function useDialogActions(onClose: () => void) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const run = async (work: () => Promise<void>, fallback: string, close: boolean) => {
    setBusy(true);
    setError('');
    try {
      await work();
      if (close) onClose();
    } catch (failure) {
      setError(failureText(failure, fallback));
    } finally {
      setBusy(false);
    }
  };
  return { busy, setBusy, error, run };
}

/** The members of a conversation, read on opening and again after each `reload`; empty when unreadable. */
export function useConversationMembers(channelId: string) {
  const [members, setMembers] = useState<ChannelMember[]>([]);
  const [version, setVersion] = useState(0);
  const reload = useCallback(() => setVersion((n) => n + 1), []);

  useEffect(() => {
    let current = true;
    client
      .listChannelMembers(channelId)
      .then((found) => {
        if (current) setMembers(found);
      })
      .catch(() => {
        if (current) setMembers([]);
      });
    return () => {
      current = false;
    };
  }, [channelId, version]);

  return { members, reload };
}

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
  const { me, userById } = useStore();
  const [adding, setAdding] = useState<string[]>([]);
  const [rowError, setRowError] = useState<{ userId: string; text: string } | null>(null);

  // A refusal is shown on the member's own row, where the person clicked.
  const removeMember = async (userId: string) => {
    setBusy(true);
    setRowError(null);
    try {
      await client.removeChannelMember(channelId, userId);
      await onChanged();
    } catch (failure) {
      setRowError({ userId, text: failureText(failure, 'Falha ao remover.') });
    } finally {
      setBusy(false);
    }
  };

  const add = () =>
    run(async () => {
      await client.addChannelMembers(channelId, adding);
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
