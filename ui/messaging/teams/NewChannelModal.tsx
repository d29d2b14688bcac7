import { useState } from 'react';
import { useStore } from '../../workspace/AppProvider';
import { Modal } from '../common/Modal';
import { chosenFooter, failureText } from './identity';
import { MemberPicker, toggled } from './MemberPicker';

export function NewChannelModal({
  teamId,
  teamName,
  onClose,
}: {
  teamId: string;
  teamName: string;
  onClose: () => void;
}) {
  const { createTeamChannel } = useStore();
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
    <Modal
      title={`Novo canal · ${teamName}`}
      onClose={onClose}
      footer={
        <>
          <span className="msg-muted">{chosenFooter(memberIds.length)}</span>
          <button
            type="button"
            className="msg-button msg-primary"
            disabled={!name.trim() || busy}
            onClick={() => void submit()}
          >
            {busy ? 'Criando…' : 'Criar canal'}
          </button>
        </>
      }
    >
      <input
        className="msg-search"
        aria-label="Nome do canal"
        placeholder="Nome do canal (ex.: lançamentos)"
        value={name}
        onChange={(event) => setName(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Enter') void submit();
        }}
      />
      <input
        className="msg-search"
        aria-label="Tópico / descrição (opcional)"
        placeholder="Tópico / descrição (opcional)"
        value={topic}
        onChange={(event) => setTopic(event.target.value)}
      />
      <label className="msg-check">
        <input
          type="checkbox"
          role="switch"
          checked={isPrivate}
          onChange={(event) => setPrivate(event.target.checked)}
        />
        <span>
          Canal privado
          <span className="msg-muted">
            {isPrivate ? 'Só os membros convidados podem ver' : 'Visível para quem entrar'}
          </span>
        </span>
      </label>
      <h3 className="msg-section-title">Membros (opcional)</h3>
      <MemberPicker
        selection={memberIds}
        onToggle={(id) => setMemberIds((list) => toggled(list, id))}
        excludeSelf
      />
      {error && (
        <p className="msg-error" role="alert">
          {error}
        </p>
      )}
    </Modal>
  );
}
