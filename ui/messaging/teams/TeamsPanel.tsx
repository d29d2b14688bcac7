import {
  ChevronDown,
  ChevronRight,
  BellOff,
  Hash,
  Lock,
  Plus,
  Search,
  Settings,
  UserPlus,
} from 'lucide-react';
import { useEffect, useState, type MouseEvent } from 'react';
import type { Channel, Team } from '../../service/records';
import { useActions, useConversations, useNavigation } from '../../workspace/AppProvider';
import { ContextMenu, menuTrigger, type MenuItem } from '../../kit/ContextMenu';
import type { Point } from '../../kit/placement';
import { badgeText } from '../list/conversationList';
import { Thread } from '../thread/Thread';
import { DiscoverChannelsModal } from './DiscoverChannelsModal';
import { DiscoverTeamsModal } from './DiscoverTeamsModal';
import { teamGradient } from './identity';
import { ManageChannelModal } from './ManageChannelModal';
import { ManageTeamModal } from './ManageTeamModal';
import { NewChannelModal } from './NewChannelModal';
import { NewTeamModal } from './NewTeamModal';
import { channelsOfTeam, channelToOpen } from './teamsModel';
import '../messaging.css';
import { IconButton } from '../../kit/IconButton';

type Dialog =
  | { kind: 'newTeam' }
  | { kind: 'discover' }
  | { kind: 'newChannel'; team: Team }
  | { kind: 'otherChannels'; team: Team }
  | { kind: 'manageTeam'; team: Team }
  | { kind: 'manageChannel'; channel: Channel };

const ignore = () => undefined;

/** The "Equipes" module: teams and their channels beside the open channel. */
export default function TeamsPanel() {
  const teams = useConversations((state) => state.teams);
  const channels = useConversations((state) => state.channels);
  const activeChannelId = useNavigation((state) => state.activeChannelId);
  const { openChannel } = useActions();
  const [collapsed, setCollapsed] = useState<Set<string>>(new Set());
  const [dialog, setDialog] = useState<Dialog | null>(null);
  const [menu, setMenu] = useState<{ pos: Point; items: MenuItem[] } | null>(null);

  // Whenever the number of teams changes, and on entering, a channel takes the place of a direct conversation.
  useEffect(() => {
    const target = channelToOpen(teams, channels, activeChannelId);
    if (target) void openChannel(target).catch(ignore);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [teams.length]);

  const active = channels.find(
    (channel) => channel.id === activeChannelId && channel.type === 'channel',
  );

  const menuAt = (event: MouseEvent, items: MenuItem[]) => {
    event.preventDefault();
    setMenu({ pos: { x: event.clientX, y: event.clientY }, items });
  };
  const teamMenu = (team: Team): MenuItem[] => [
    { label: 'Novo canal', onClick: () => setDialog({ kind: 'newChannel', team }) },
    { label: 'Outros canais', onClick: () => setDialog({ kind: 'otherChannels', team }) },
    { label: 'Configurar equipe', onClick: () => setDialog({ kind: 'manageTeam', team }) },
  ];
  const channelMenu = (channel: Channel): MenuItem[] => [
    { label: 'Abrir', onClick: () => void openChannel(channel.id).catch(ignore) },
    { label: 'Gerenciar canal', onClick: () => setDialog({ kind: 'manageChannel', channel }) },
  ];

  return (
    <div className="msg-panel">
      <aside className="msg-column" aria-label="Equipes">
        <header className="msg-column-head">
          <h1>Equipes</h1>
          <IconButton
            label="Ingressar em equipe"
            icon={UserPlus}
            onClick={() => setDialog({ kind: 'discover' })}
          />
          <IconButton
            label="Nova equipe"
            icon={Plus}
            onClick={() => setDialog({ kind: 'newTeam' })}
          />
        </header>
        <div className="msg-conv-scroll">
          {teams.length === 0 ? (
            <div className="msg-pad">
              <p className="kit-muted">Você ainda não participa de nenhuma equipe.</p>
              <button
                type="button"
                className="kit-button kit-primary"
                onClick={() => setDialog({ kind: 'newTeam' })}
              >
                Criar equipe
              </button>
              <button
                type="button"
                className="kit-button"
                onClick={() => setDialog({ kind: 'discover' })}
              >
                Ingressar em equipe
              </button>
            </div>
          ) : (
            <ul className="msg-teams">
              {teams.map((team) => {
                const open = !collapsed.has(team.id);
                return (
                  <li key={team.id}>
                    <div
                      className="msg-team-row"
                      {...menuTrigger((pos) => setMenu({ pos, items: teamMenu(team) }))}
                    >
                      <button
                        type="button"
                        className="msg-team-toggle"
                        aria-expanded={open}
                        onClick={() =>
                          setCollapsed((set) => {
                            const next = new Set(set);
                            if (open) next.add(team.id);
                            else next.delete(team.id);
                            return next;
                          })
                        }
                      >
                        {open ? (
                          <ChevronDown size={14} aria-hidden="true" />
                        ) : (
                          <ChevronRight size={14} aria-hidden="true" />
                        )}
                        <span
                          className="msg-team-glyph"
                          style={{ background: teamGradient(team.color) }}
                          aria-hidden="true"
                        >
                          {team.glyph}
                        </span>
                        <span>{team.name}</span>
                      </button>
                      <button
                        type="button"
                        className="kit-icon-button"
                        title="Novo canal"
                        aria-label={`Novo canal em ${team.name}`}
                        onClick={() => setDialog({ kind: 'newChannel', team })}
                      >
                        <Plus size={14} aria-hidden="true" />
                      </button>
                      <button
                        type="button"
                        className="kit-icon-button"
                        title="Configurar equipe"
                        aria-label={`Configurar equipe ${team.name}`}
                        onClick={(event) => menuAt(event, teamMenu(team))}
                      >
                        <Settings size={14} aria-hidden="true" />
                      </button>
                    </div>
                    {open && (
                      <ul className="msg-conv-list">
                        {channelsOfTeam(team, channels).map((channel) => {
                          const badge = badgeText(channel);
                          return (
                            <li
                              key={channel.id}
                              className={`msg-channel-row${channel.id === active?.id ? ' msg-active' : ''}${channel.unread > 0 ? ' msg-unread' : ''}`}
                              {...menuTrigger((pos) =>
                                setMenu({ pos, items: channelMenu(channel) }),
                              )}
                            >
                              <button
                                type="button"
                                className="msg-conv-button"
                                aria-current={channel.id === active?.id ? 'true' : undefined}
                                onClick={() => void openChannel(channel.id).catch(ignore)}
                              >
                                {channel.private ? (
                                  <Lock size={14} aria-label="Privado" />
                                ) : (
                                  <Hash size={14} aria-hidden="true" />
                                )}
                                <span className="msg-conv-name">{channel.name}</span>
                                {badge ? (
                                  <span className="msg-badge">{badge}</span>
                                ) : (
                                  channel.muted && <BellOff size={14} aria-label="Silenciado" />
                                )}
                              </button>
                              <button
                                type="button"
                                className="kit-icon-button"
                                title="Gerenciar canal"
                                aria-label={`Gerenciar canal ${channel.name}`}
                                onClick={(event) => menuAt(event, channelMenu(channel))}
                              >
                                <Settings size={14} aria-hidden="true" />
                              </button>
                            </li>
                          );
                        })}
                        <li className="msg-channel-row">
                          <button
                            type="button"
                            className="msg-conv-button kit-muted"
                            aria-label={`Outros canais de ${team.name}`}
                            onClick={() => setDialog({ kind: 'otherChannels', team })}
                          >
                            <Search size={14} aria-hidden="true" />
                            <span className="msg-conv-name">Outros canais</span>
                          </button>
                        </li>
                      </ul>
                    )}
                  </li>
                );
              })}
            </ul>
          )}
        </div>
      </aside>
      <div className="msg-panel-main">
        {active ? (
          <Thread channel={active} />
        ) : (
          <section className="msg-empty-chat" aria-label="Equipes e canais">
            <h2>Equipes e canais</h2>
            <p className="kit-muted">
              {teams.length > 0
                ? 'Escolha um canal à esquerda para ver as conversas da equipe.'
                : 'Crie sua primeira equipe para organizar os canais do time.'}
            </p>
            <button
              type="button"
              className="kit-button kit-primary"
              onClick={() => setDialog({ kind: 'newTeam' })}
            >
              Nova equipe
            </button>
          </section>
        )}
      </div>
      {menu && <ContextMenu pos={menu.pos} items={menu.items} onClose={() => setMenu(null)} />}
      {dialog?.kind === 'newTeam' && <NewTeamModal onClose={() => setDialog(null)} />}
      {dialog?.kind === 'discover' && <DiscoverTeamsModal onClose={() => setDialog(null)} />}
      {dialog?.kind === 'newChannel' && (
        <NewChannelModal
          teamId={dialog.team.id}
          teamName={dialog.team.name}
          onClose={() => setDialog(null)}
        />
      )}
      {dialog?.kind === 'otherChannels' && (
        <DiscoverChannelsModal team={dialog.team} onClose={() => setDialog(null)} />
      )}
      {dialog?.kind === 'manageTeam' && (
        <ManageTeamModal team={dialog.team} onClose={() => setDialog(null)} />
      )}
      {dialog?.kind === 'manageChannel' && (
        <ManageChannelModal channel={dialog.channel} onClose={() => setDialog(null)} />
      )}
    </div>
  );
}
