import type { Channel, Message } from '../service/records';

export interface ArrivalContext {
  meId: string;
  meName: string;
  activeChannelId: string | null;
}

function mentions(text: string, name: string): boolean {
  return name !== '' && text.toLowerCase().includes(`@${name.toLowerCase()}`);
}

/**
 * The list as it stands right after a live message, until the service's own counts arrive: the
 * conversation moves up with its preview, and gains an unread (and a mention) unless it is open
 * or the message is the user's own.
 */
export function channelsAfterArrival(
  channels: readonly Channel[],
  message: Message,
  context: ArrivalContext,
): Channel[] {
  const counts =
    !message.system &&
    message.authorId !== context.meId &&
    message.channelId !== context.activeChannelId;
  return channels.map((channel) => {
    if (channel.id !== message.channelId) return channel;
    return {
      ...channel,
      lastActivity: Math.max(channel.lastActivity, message.ts),
      lastMessagePreview: message.text,
      unread: channel.unread + (counts ? 1 : 0),
      mentions: channel.mentions + (counts && mentions(message.text, context.meName) ? 1 : 0),
    };
  });
}
