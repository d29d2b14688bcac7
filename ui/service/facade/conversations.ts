import { apiGet, apiPost } from '../http';
import { subscribeChannel } from '../realtime';
import type { Channel, Team } from '../records';
import { postForId, postNothing } from './post';

export interface NewTeam {
  name: string;
  glyph: string;
  color: string;
  memberIds: string[];
  private: boolean;
}

export interface TeamChanges {
  name?: string;
  description?: string;
  color?: string;
  glyph?: string;
}

export interface NewTeamChannel {
  name: string;
  topic?: string;
  private?: boolean;
  memberIds?: string[];
}

export interface ChannelChanges {
  name?: string;
  topic?: string;
  private?: boolean;
}

export interface DiscoverableTeam {
  id: string;
  name: string;
  glyph: string;
  color: string;
  memberCount: number;
  channelCount: number;
  description?: string;
}

/** A public channel of one's team that one is not in. */
export interface JoinableChannel {
  id: string;
  name: string;
  topic?: string;
  memberCount: number;
}

export interface ChannelMember {
  id: string;
  name: string;
  email?: string;
  role?: string;
}

export interface TeamJoined {
  channelId?: string;
}

async function listChannels(): Promise<Channel[]> {
  const channels = await apiGet<Channel[]>('/api/korvel/channels');
  for (const channel of channels) subscribeChannel(channel.id);
  return channels;
}

const channelPath = (channelId: string) => `/api/korvel/channels/${channelId}`;
const teamPath = (teamId: string) => `/api/korvel/teams/${teamId}`;

export const conversations = {
  listChannels,
  createDm: (userId: string) => postForId('/api/korvel/channels/dm', { userId }),
  createGroup: (name: string, memberIds: string[]) =>
    postForId('/api/korvel/channels/group', { name, memberIds }),
  listTeams: () => apiGet<Team[]>('/api/korvel/teams'),
  createTeam: (team: NewTeam) =>
    apiPost<TeamJoined>('/api/korvel/teams', {
      name: team.name,
      glyph: team.glyph,
      color: team.color,
      memberIds: team.memberIds,
      private: team.private,
    }),
  discoverTeams: () => apiGet<DiscoverableTeam[]>('/api/korvel/teams/discover'),
  joinTeam: (teamId: string) => apiPost<TeamJoined | undefined>(`${teamPath(teamId)}/join`),
  discoverChannels: (teamId: string) =>
    apiGet<JoinableChannel[]>(`${teamPath(teamId)}/channels/discover`),
  joinChannel: (channelId: string) => postNothing(`${channelPath(channelId)}/join`),
  updateTeam: (teamId: string, changes: TeamChanges) =>
    postNothing(teamPath(teamId), {
      name: changes.name,
      description: changes.description,
      color: changes.color,
      glyph: changes.glyph,
    }),
  deleteTeam: (teamId: string) => postNothing(`${teamPath(teamId)}/delete`),
  createTeamChannel: (teamId: string, channel: NewTeamChannel) =>
    postForId(`${teamPath(teamId)}/channels`, {
      name: channel.name,
      topic: channel.topic,
      private: channel.private,
      memberIds: channel.memberIds,
    }),
  updateChannel: (channelId: string, changes: ChannelChanges) =>
    postNothing(`${channelPath(channelId)}/update`, {
      name: changes.name,
      topic: changes.topic,
      private: changes.private,
    }),
  deleteChannel: (channelId: string) => postNothing(`${channelPath(channelId)}/delete`),
  listChannelMembers: (channelId: string) =>
    apiGet<ChannelMember[]>(`${channelPath(channelId)}/members`),
  addChannelMembers: (channelId: string, memberIds: string[]) =>
    postNothing(`${channelPath(channelId)}/members`, { memberIds }),
  removeChannelMember: (channelId: string, userId: string) =>
    postNothing(`${channelPath(channelId)}/members/${userId}/remove`),
  markRead: (channelId: string) => postNothing(`${channelPath(channelId)}/read`),
  markUnread: (channelId: string) => postNothing(`${channelPath(channelId)}/unread`),
  listReads: (channelId: string) =>
    apiGet<{ userId: string; readAt: number }[]>(`${channelPath(channelId)}/reads`),
  setMuted: (channelId: string, muted: boolean) =>
    postNothing(`${channelPath(channelId)}/mute`, { muted }),
  setPinned: (channelId: string, pinned: boolean) =>
    postNothing(`${channelPath(channelId)}/pin`, { pinned }),
};
