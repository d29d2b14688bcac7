import type { Channel } from '../service/records';

/** A conversation as the service lists it, with quiet defaults. */
export function channelRecord(id: string, changes: Partial<Channel> = {}): Channel {
  return {
    id,
    type: 'dm',
    name: id,
    memberIds: ['1'],
    unread: 0,
    mentions: 0,
    pinned: false,
    muted: false,
    lastMessagePreview: '',
    lastActivity: 0,
    ...changes,
  };
}
