import { useCallback, useEffect, useState } from 'react';
import { client } from '../../service/client';
import type { ChannelMember } from '../../service/facade/conversations';
import type { Channel } from '../../service/records';
import { Avatar } from '../../workspace/Avatar';
import { useStore } from '../../workspace/AppProvider';
import { ErrorLine, SwitchField, TextField } from '../common/fields';
import { Modal } from '../common/Modal';
import { failureText } from './identity';
import { MemberPicker, toggled } from './MemberPicker';

export function ManageChannelModal({
  channel,
  onClose,
}: {
  channel: Channel;
  onClose: () => void;
}) {
  const { me, channels, userById, reloadStructure, openChannel } = useStore();
  const [tab, setTab] = useState<'settings' | 'members'>('settings');
  const [members, setMembers] = useState<ChannelMember[]>([]);
  const [name, setName] = useState(channel.name);
  const [topic, setTopic] = useState(channel.topic ?? '');
  const [isPrivate, setPrivate] = useState(Boolean(channel.private));
  const [adding, setAdding] = useState<string[]>([]);
  const [confirming, setConfirming] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const [rowError, setRowError] = useState<{ userId: string; text: string } | null>(null);

  const [membersVersion, setMembersVersion] = useState(0);
  const loadMembers = useCallback(() => setMembersVersion((version) => version + 1), []);

  useEffect(() => {
    let current = true;
    client
      .listChannelMembers(channel.id)
      .then((found) => {
        if (current) setMembers(found);
      })
      .catch(() => {
        if (current) setMembers([]);
      });
    return () => {
      current = false;
    };
  }, [channel.id, membersVersion]);

  /** Every action shares one busy flag; `close` ends the dialog after a success. */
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

  const save = () =>
    run(
      async () => {
        await client.updateChannel(channel.id, {
          name: name.trim() || channel.name,
          topic: topic.trim(),
          private: isPrivate,
        });
        await reloadStructure();
      },
      'Não foi possível salvar.',
      true,
    );

  const leave = () =>
    run(
      async () => {
        await client.removeChannelMember(channel.id, me.id);
        await reloadStructure();
      },
      'Falha ao sair.',
      true,
    );

  const remove = () => {
    const next = channels.find((other) => other.type === 'channel' && other.id !== channel.id);
    return run(
      async () => {
        await client.deleteChannel(channel.id);
        await reloadStructure();
        if (next) void openChannel(next.id).catch(() => undefined);
      },
      'Falha ao excluir.',
      true,
    );
  };

  // A refusal is shown on the member's own row, where the person clicked.
  const removeMember = async (userId: string) => {
    setBusy(true);
    setRowError(null);
    try {
      await client.removeChannelMember(channel.id, userId);
      loadMembers();
      await reloadStructure();
    } catch (failure) {
      setRowError({ userId, text: failureText(failure, 'Falha ao remover.') });
    } finally {
      setBusy(false);
    }
  };

  const add = () =>
    run(
      async () => {
        await client.addChannelMembers(channel.id, adding);
        setAdding([]);
        loadMembers();
        await reloadStructure();
      },
      'Falha ao adicionar.',
      false,
    );

  // The service also lets the team's owner remove people; the members list names only the channel's.
  const mayRemove = members.some((member) => member.id === me.id && member.role === 'owner');

  return (
    <Modal title={`Canal #${channel.name}`} onClose={onClose} wide>
      <div role="tablist" className="msg-tabs">
        <button
          type="button"
          role="tab"
          aria-selected={tab === 'settings'}
          onClick={() => setTab('settings')}
        >
          Configurações
        </button>
        <button
          type="button"
          role="tab"
          aria-selected={tab === 'members'}
          onClick={() => setTab('members')}
        >
          {`Membros (${members.length})`}
        </button>
      </div>
      {tab === 'settings' ? (
        <div role="tabpanel" aria-label="Configurações" className="msg-stack">
          <TextField label="Nome do canal" value={name} onChange={setName} />
          <TextField label="Tópico / descrição" value={topic} onChange={setTopic} />
          <SwitchField
            label="Canal privado"
            hint={isPrivate ? 'Só membros convidados' : 'Aberto à equipe'}
            checked={isPrivate}
            onChange={setPrivate}
          />
          <div className="msg-row-end">
            <button
              type="button"
              className="msg-button"
              disabled={busy}
              onClick={() => void leave()}
            >
              Sair do canal
            </button>
            {confirming ? (
              <button
                type="button"
                className="msg-button msg-danger"
                disabled={busy}
                onClick={() => void remove()}
              >
                Confirmar exclusão
              </button>
            ) : (
              <button
                type="button"
                className="msg-button msg-danger"
                disabled={busy}
                onClick={() => setConfirming(true)}
              >
                Excluir canal
              </button>
            )}
            <button
              type="button"
              className="msg-button msg-primary"
              disabled={busy}
              onClick={() => void save()}
            >
              Salvar
            </button>
          </div>
        </div>
      ) : (
        <div role="tabpanel" aria-label="Membros" className="msg-stack">
          <ul className="msg-people">
            {members.map((member) => {
              const person = userById(member.id);
              return (
                <li key={member.id} className="msg-person">
                  {person ? (
                    <Avatar user={person} size={28} />
                  ) : (
                    <span className="msg-glyph" aria-hidden="true">
                      ?
                    </span>
                  )}
                  <span className="msg-person-text">
                    <span>
                      {member.name}
                      {member.id === me.id && ' (Você)'}
                    </span>
                    <span className="msg-muted">
                      {member.role === 'owner' ? 'Dono' : (member.email ?? 'Membro')}
                    </span>
                  </span>
                  {mayRemove && member.id !== me.id && (
                    <button
                      type="button"
                      className="msg-button"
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
          <h3 className="msg-section-title">Adicionar pessoas</h3>
          <MemberPicker
            selection={adding}
            onToggle={(id) => setAdding((list) => toggled(list, id))}
            alreadyIn={members.map((member) => member.id)}
          />
          <div className="msg-row-end">
            <span className="msg-muted">
              {adding.length > 0 ? `${adding.length} selecionado(s)` : 'Selecione para adicionar'}
            </span>
            <button
              type="button"
              className="msg-button msg-primary"
              disabled={adding.length === 0 || busy}
              onClick={() => void add()}
            >
              {busy ? 'Adicionando…' : 'Adicionar'}
            </button>
          </div>
        </div>
      )}
      <ErrorLine text={error} />
    </Modal>
  );
}
