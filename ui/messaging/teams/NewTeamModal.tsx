import { useState } from 'react';
import { useActions } from '../../workspace/AppProvider';
import { ConfirmFooter, ErrorLine, SwitchField, TextField } from '../../kit/fields';
import { Dialog } from '../../kit/Dialog';
import { chosenFooter, COLORS, failureText, GLYPHS } from './identity';
import { toggled } from '../../kit/PersonPicker';
import { MemberPicker } from './MemberPicker';
import { TeamIdentityFields } from './TeamIdentityFields';

export function NewTeamModal({ onClose }: { onClose: () => void }) {
  const { createTeam } = useActions();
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
    <Dialog
      title="Nova equipe"
      onClose={onClose}
      footer={
        <ConfirmFooter
          note={chosenFooter(memberIds.length)}
          label="Criar equipe"
          busyLabel="Criando…"
          busy={busy}
          disabled={!name.trim()}
          onConfirm={() => void submit()}
        />
      }
    >
      <TextField
        label="Nome da equipe"
        placeholder="Nome da equipe (ex.: Marketing)"
        value={name}
        onChange={setName}
        onEnter={() => void submit()}
      />
      <TeamIdentityFields glyph={glyph} color={color} onGlyph={setGlyph} onColor={setColor} />
      <SwitchField
        label="Equipe privada"
        hint={
          isPrivate
            ? 'Só por convite (não aparece em “Ingressar em equipe”)'
            : 'Pública (qualquer pessoa da organização pode ingressar)'
        }
        checked={isPrivate}
        onChange={setPrivate}
      />
      <h3 className="kit-section-title">Membros do canal inicial (opcional)</h3>
      <MemberPicker
        selection={memberIds}
        onToggle={(id) => setMemberIds((list) => toggled(list, id))}
        excludeSelf
      />
      <ErrorLine text={error} />
    </Dialog>
  );
}
