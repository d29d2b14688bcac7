import { useEffect, useState } from 'react';
import { client } from '../../service/client';
import type { DiscoverableTeam } from '../../service/facade/conversations';
import { useStore } from '../../workspace/AppProvider';
import { ErrorLine } from '../common/fields';
import { Modal } from '../common/Modal';
import { failureText, teamGradient } from './identity';

export function DiscoverTeamsModal({ onClose }: { onClose: () => void }) {
  const { joinTeam } = useStore();
  const [teams, setTeams] = useState<DiscoverableTeam[] | null>(null);
  const [joining, setJoining] = useState<string | null>(null);
  const [error, setError] = useState('');

  useEffect(() => {
    let current = true;
    client
      .discoverTeams()
      .then((found) => {
        if (current) setTeams(found);
      })
      .catch((failure: unknown) => {
        if (!current) return;
        setTeams([]);
        setError(failureText(failure, 'Não foi possível carregar as equipes.'));
      });
    return () => {
      current = false;
    };
  }, []);

  const join = async (teamId: string) => {
    setJoining(teamId);
    setError('');
    try {
      await joinTeam(teamId);
      onClose();
    } catch (failure) {
      setError(failureText(failure, 'Não foi possível ingressar.'));
      setJoining(null);
    }
  };

  return (
    <Modal title="Ingressar em equipe" onClose={onClose}>
      {teams === null && <p className="msg-muted">Carregando equipes…</p>}
      {teams?.length === 0 && !error && (
        <p className="msg-muted">Nenhuma equipe pública disponível para ingressar no momento.</p>
      )}
      <ul className="msg-teams-found">
        {teams?.map((team) => (
          <li key={team.id}>
            <span
              className="msg-team-glyph"
              style={{ background: teamGradient(team.color) }}
              aria-hidden="true"
            >
              {team.glyph}
            </span>
            <span className="msg-person-text">
              <strong>{team.name}</strong>
              <span className="msg-muted">
                {`${team.memberCount} membro(s) · ${team.channelCount} canal(is)`}
                {team.description && ` · ${team.description}`}
              </span>
            </span>
            <button
              type="button"
              className="msg-button"
              disabled={joining !== null}
              onClick={() => void join(team.id)}
            >
              {joining === team.id ? 'Entrando…' : 'Ingressar'}
            </button>
          </li>
        ))}
      </ul>
      <ErrorLine text={error} />
    </Modal>
  );
}
