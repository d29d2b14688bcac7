import { Hash } from 'lucide-react';
import type { Team } from '../../service/records';
import { useActions } from '../../workspace/AppProvider';
import { ErrorLine } from '../../kit/fields';
import { Dialog } from '../../kit/Dialog';
import { discovery } from './discovery';
import { JoinRow, useJoinList } from './useJoinList';

/** The team's public channels the user is not in (left, or created since), each to enter. */
export function DiscoverChannelsModal({ team, onClose }: { team: Team; onClose: () => void }) {
  const { joinChannel } = useActions();
  const {
    items: channels,
    joining,
    error,
    choose,
  } = useJoinList(() => discovery.channelsOf(team.id), joinChannel, onClose, {
    loadFailure: 'Não foi possível carregar os canais.',
    joinFailure: 'Não foi possível entrar no canal.',
  });

  return (
    <Dialog title={`Outros canais · ${team.name}`} onClose={onClose}>
      {channels === null && <p className="kit-muted">Carregando canais…</p>}
      {channels?.length === 0 && !error && (
        <p className="kit-muted">Você já participa de todos os canais públicos desta equipe.</p>
      )}
      <ul className="msg-teams-found">
        {channels?.map((channel) => (
          <JoinRow
            key={channel.id}
            glyph={
              <span className="msg-glyph" aria-hidden="true">
                <Hash size={16} />
              </span>
            }
            name={channel.name}
            detail={`${channel.memberCount} membro(s)${channel.topic ? ` · ${channel.topic}` : ''}`}
            label="Entrar"
            joining={joining === channel.id}
            disabled={joining !== null}
            onJoin={() => void choose(channel.id)}
          />
        ))}
      </ul>
      <ErrorLine text={error} />
    </Dialog>
  );
}
