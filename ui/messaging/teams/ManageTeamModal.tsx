import { useState } from 'react';
import type { Team } from '../../service/records';
import { useActions } from '../../workspace/AppProvider';
import { ErrorLine, TextField } from '../../kit/fields';
import { Dialog } from '../../kit/Dialog';
import { TwoStepButton } from '../../kit/TwoStepButton';
import { COLORS, failureText } from './identity';
import { teamChanges } from './teamChanges';
import { TeamIdentityFields } from './TeamIdentityFields';

export function ManageTeamModal({ team, onClose }: { team: Team; onClose: () => void }) {
  const { reloadStructure } = useActions();
  const [name, setName] = useState(team.name);
  const [description, setDescription] = useState(team.description ?? '');
  const [glyph, setGlyph] = useState(team.glyph || '🚀');
  const [color, setColor] = useState(team.color || COLORS[0]);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');

  const run = async (work: () => Promise<void>, fallback: string) => {
    setBusy(true);
    setError('');
    try {
      await work();
      await reloadStructure();
      onClose();
    } catch (failure) {
      setError(failureText(failure, fallback));
      setBusy(false);
    }
  };

  const save = () => {
    if (!name.trim()) {
      setError('Informe um nome.');
      return;
    }
    void run(
      () =>
        teamChanges.update(team.id, {
          name: name.trim(),
          description: description.trim(),
          color,
          glyph,
        }),
      'Não foi possível salvar.',
    );
  };

  return (
    <Dialog
      title={`Equipe · ${team.name}`}
      onClose={onClose}
      footer={
        <>
          <TwoStepButton
            label="Excluir equipe"
            confirmLabel="Confirmar exclusão da equipe e seus canais"
            disabled={busy}
            onConfirm={() => void run(() => teamChanges.remove(team.id), 'Falha ao excluir.')}
          />
          <button type="button" className="kit-button kit-primary" disabled={busy} onClick={save}>
            {busy ? 'Salvando…' : 'Salvar'}
          </button>
        </>
      }
    >
      <TextField label="Nome da equipe" value={name} onChange={setName} />
      <TextField label="Descrição (opcional)" value={description} onChange={setDescription} />
      <TeamIdentityFields glyph={glyph} color={color} onGlyph={setGlyph} onColor={setColor} />
      <ErrorLine text={error} />
    </Dialog>
  );
}
