import { client } from '../../service/client';
import { useStore } from '../../workspace/AppProvider';
import { ErrorLine } from '../common/fields';
import { Modal } from '../common/Modal';
import { teamGradient } from './identity';
import { useJoinList } from './useJoinList';

export function DiscoverTeamsModal({ onClose }: { onClose: () => void }) {
  const { joinTeam } = useStore();
  const {
    items: teams,
    joining,
    error,
    choose,
  } = useJoinList(client.discoverTeams, joinTeam, onClose, {
    loadFailure: 'Não foi possível carregar as equipes.',
    joinFailure: 'Não foi possível ingressar.',
  });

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
              onClick={() => void choose(team.id)}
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
