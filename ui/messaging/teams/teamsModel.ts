import type { Channel, Team } from '../../service/records';

/** A team's channels in its order, skipping ids with no conversation in the list. */
export function channelsOfTeam(team: Team, channels: readonly Channel[]): Channel[] {
  const byId = new Map(channels.map((channel) => [channel.id, channel]));
  return team.channelIds.flatMap((id) => {
    const channel = byId.get(id);
    return channel ? [channel] : [];
  });
}

/** The channel to open on entering the module: none while a channel is already open. */
export function channelToOpen(
  teams: readonly Team[],
  channels: readonly Channel[],
  activeChannelId: string | null,
): string | null {
  const active = channels.find((channel) => channel.id === activeChannelId);
  if (active?.type === 'channel') return null;
  const first = teams.at(0);
  return first ? (channelsOfTeam(first, channels).at(0)?.id ?? null) : null;
}
