import { useState } from 'react';
import { useStore } from '../../workspace/AppProvider';
import { Modal } from '../common/Modal';
import { chosenFooter, COLORS, failureText, GLYPHS } from './identity';
import { MemberPicker, toggled } from './MemberPicker';
import { TeamIdentityFields } from './TeamIdentityFields';

export function NewTeamModal({ onClose }: { onClose: () => void }) {
  const { createTeam } = useStore();
  const [name, setName] = useState('');
  const [glyph, setGlyph] = useState(GLYPHS[0]);
  const [color, setColor] = useState(COLORS[0]);
  const [isPrivate, setPrivate] = useState(false);
  const [memberIds, setMemberIds] = useState<string[]>([]);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');

  const submit = async () => {
    if (!name.trim()) {
      setError('Dê um nome à equipe.');
      return;
    }
    setBusy(true);
    setError('');
    try {
      await createTeam({ name: name.trim(), glyph, color, memberIds, private: isPrivate });
      onClose();
    } catch (failure) {
      setError(failureText(failure, 'Não foi possível criar a equipe.'));
      setBusy(false);
    }
  };

  return (
    <Modal
      title="Nova equipe"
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
            {busy ? 'Criando…' : 'Criar equipe'}
          </button>
        </>
      }
    >
      <input
        className="msg-search"
        aria-label="Nome da equipe"
        placeholder="Nome da equipe (ex.: Marketing)"
        value={name}
        onChange={(event) => setName(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Enter') void submit();
        }}
      />
      <TeamIdentityFields glyph={glyph} color={color} onGlyph={setGlyph} onColor={setColor} />
      <label className="msg-check">
        <input
          type="checkbox"
          checked={isPrivate}
          onChange={(event) => setPrivate(event.target.checked)}
        />
        <span>
          Equipe privada
          <span className="msg-muted">
            {isPrivate
              ? 'Só por convite (não aparece em “Ingressar em equipe”)'
              : 'Pública (qualquer pessoa da organização pode ingressar)'}
          </span>
        </span>
      </label>
      <h3 className="msg-section-title">Membros do canal inicial (opcional)</h3>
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
