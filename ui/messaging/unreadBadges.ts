import type { Channel } from '../service/records';

/** Unread messages of the direct and group conversations (chat) and of the teams' channels. */
export function unreadBadges(channels: readonly Channel[]): { chat: number; teams: number } {
  const sum = (wanted: (channel: Channel) => boolean) =>
    channels.filter(wanted).reduce((total, channel) => total + channel.unread, 0);
  return {
    chat: sum((channel) => channel.type === 'dm' || channel.type === 'group'),
    teams: sum((channel) => channel.type === 'channel'),
  };
}
