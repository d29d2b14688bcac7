import { useActions } from '../../workspace/AppProvider';
import { ErrorLine } from '../../kit/fields';
import { Dialog } from '../../kit/Dialog';
import { discovery } from './discovery';
import { teamGradient } from './identity';
import { JoinRow, useJoinList } from './useJoinList';

export function DiscoverTeamsModal({ onClose }: { onClose: () => void }) {
  const { joinTeam } = useActions();
  const {
    items: teams,
    joining,
    error,
    choose,
  } = useJoinList(discovery.teams, joinTeam, onClose, {
    loadFailure: 'Não foi possível carregar as equipes.',
    joinFailure: 'Não foi possível ingressar.',
  });

  return (
    <Dialog title="Ingressar em equipe" onClose={onClose}>
      {teams === null && <p className="kit-muted">Carregando equipes…</p>}
      {teams?.length === 0 && !error && (
        <p className="kit-muted">Nenhuma equipe pública disponível para ingressar no momento.</p>
      )}
      <ul className="msg-teams-found">
        {teams?.map((team) => (
          <JoinRow
            key={team.id}
            glyph={
              <span
                className="msg-team-glyph"
                style={{ background: teamGradient(team.color) }}
                aria-hidden="true"
              >
                {team.glyph}
              </span>
            }
            name={team.name}
            detail={`${team.memberCount} membro(s) · ${team.channelCount} canal(is)${team.description ? ` · ${team.description}` : ''}`}
            label="Ingressar"
            joining={joining === team.id}
            disabled={joining !== null}
            onJoin={() => void choose(team.id)}
          />
        ))}
      </ul>
      <ErrorLine text={error} />
    </Dialog>
  );
}
