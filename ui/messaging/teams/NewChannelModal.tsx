import { useState } from 'react';
import { useActions } from '../../workspace/AppProvider';
import { ConfirmFooter, ErrorLine, SwitchField, TextField } from '../../kit/fields';
import { Dialog } from '../../kit/Dialog';
import { chosenFooter, failureText } from './identity';
import { toggled } from '../../kit/PersonPicker';
import { MemberPicker } from './MemberPicker';

interface Props {
  teamId: string;
  teamName: string;
  onClose: () => void;
}

export function NewChannelModal({ teamId, teamName, onClose }: Props) {
  const { createTeamChannel } = useActions();
  const [name, setName] = useState('');
  const [topic, setTopic] = useState('');
  const [isPrivate, setPrivate] = useState(false);
  const [memberIds, setMemberIds] = useState<string[]>([]);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');

  const submit = async () => {
    if (!name.trim()) {
      setError('Dê um nome ao canal.');
      return;
    }
    setBusy(true);
    setError('');
    try {
      await createTeamChannel(teamId, {
        name: name.trim(),
        topic: topic.trim() || undefined,
        private: isPrivate,
        memberIds,
      });
      onClose();
    } catch (failure) {
      setError(failureText(failure, 'Não foi possível criar o canal.'));
      setBusy(false);
    }
  };

  return (
    <Dialog
      title={`Novo canal · ${teamName}`}
      onClose={onClose}
      footer={
        <ConfirmFooter
          note={chosenFooter(memberIds.length)}
          label="Criar canal"
          busyLabel="Criando…"
          busy={busy}
          disabled={!name.trim()}
          onConfirm={() => void submit()}
        />
      }
    >
      <TextField
        label="Nome do canal"
        placeholder="Nome do canal (ex.: lançamentos)"
        value={name}
        onChange={setName}
        onEnter={() => void submit()}
      />
      <TextField label="Tópico / descrição (opcional)" value={topic} onChange={setTopic} />
      <SwitchField
        label="Canal privado"
        hint={isPrivate ? 'Só os membros convidados podem ver' : 'Visível para quem entrar'}
        checked={isPrivate}
        onChange={setPrivate}
      />
      <h3 className="kit-section-title">Membros (opcional)</h3>
      <MemberPicker
        selection={memberIds}
        onToggle={(id) => setMemberIds((list) => toggled(list, id))}
        excludeSelf
      />
      <ErrorLine text={error} />
    </Dialog>
  );
}
