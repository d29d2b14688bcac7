import { useState } from 'react';
import type { Channel } from '../../service/records';
import { useActions, useConversations, useMe } from '../../workspace/AppProvider';
import { ErrorLine, SwitchField, TextField } from '../../kit/fields';
import { Dialog } from '../../kit/Dialog';
import { TwoStepButton } from '../../kit/TwoStepButton';
import { MembersEditor } from './MembersEditor';
import { memberChanges, useConversationMembers, useDialogActions } from './members';
import { channelChanges } from './teamChanges';

export function ManageChannelModal({
  channel,
  onClose,
}: {
  channel: Channel;
  onClose: () => void;
}) {
  const me = useMe();
  const channels = useConversations((state) => state.channels);
  const { reloadStructure, openChannel } = useActions();
  const [tab, setTab] = useState<'settings' | 'members'>('settings');
  const [name, setName] = useState(channel.name);
  const [topic, setTopic] = useState(channel.topic ?? '');
  const [isPrivate, setPrivate] = useState(Boolean(channel.private));
  const { busy, setBusy, error, run } = useDialogActions(onClose);

  const { members, reload: loadMembers } = useConversationMembers(channel.id);

  const save = () =>
    run(
      async () => {
        await channelChanges.update(channel.id, {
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
        await memberChanges.remove(channel.id, me.id);
        await reloadStructure();
      },
      'Falha ao sair.',
      true,
    );

  const remove = () => {
    const next = channels.find((other) => other.type === 'channel' && other.id !== channel.id);
    return run(
      async () => {
        await channelChanges.remove(channel.id);
        await reloadStructure();
        if (next) void openChannel(next.id).catch(() => undefined);
      },
      'Falha ao excluir.',
      true,
    );
  };

  return (
    <Dialog title={`Canal #${channel.name}`} onClose={onClose} wide>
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
          <div className="kit-row-end">
            <button
              type="button"
              className="kit-button"
              disabled={busy}
              onClick={() => void leave()}
            >
              Sair do canal
            </button>
            <TwoStepButton
              label="Excluir canal"
              confirmLabel="Confirmar exclusão"
              disabled={busy}
              onConfirm={() => void remove()}
            />
            <button
              type="button"
              className="kit-button kit-primary"
              disabled={busy}
              onClick={() => void save()}
            >
              Salvar
            </button>
          </div>
        </div>
      ) : (
        <div role="tabpanel" aria-label="Membros" className="msg-stack">
          <MembersEditor
            channelId={channel.id}
            members={members}
            onChanged={async () => {
              loadMembers();
              await reloadStructure();
            }}
            busy={busy}
            setBusy={setBusy}
            run={(work, fallback) => run(work, fallback, false)}
          />
        </div>
      )}
      <ErrorLine text={error} />
    </Dialog>
  );
}
