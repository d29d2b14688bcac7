import { client } from '../../service/client';
import type { ReadEvent } from '../../service/liveEvents';
import type { Channel, Message, Team } from '../../service/records';
import { channelsAfterArrival, type ArrivalContext } from '../unreadCounts';
import { createSlice } from './slice';

/** Teams, conversations with their unread counts, and who read each conversation when. */
export interface ConversationsState {
  teams: Team[];
  channels: Channel[];
  /** The first conversation list has come: until then an empty list means "not yet". */
  channelsLoaded: boolean;
  /** Conversation id → user id → time of that user's last read. */
  reads: Partial<Record<string, Partial<Record<string, number>>>>;
}

export function createConversations() {
  const slice = createSlice<ConversationsState>({
    teams: [],
    channels: [],
    channelsLoaded: false,
    reads: {},
  });

  const changeChannel = (channelId: string, change: (channel: Channel) => Channel) => {
    slice.set({
      channels: slice.get().channels.map((c) => (c.id === channelId ? change(c) : c)),
    });
  };

  // Several reloads overlap after a reconnection; an older answer (an unread count from before a
  // mark-read) must not land over a newer one.
  let channelListsAsked = 0;
  let channelListShown = 0;
  /** The conversation list, or nothing when a list asked for later is already shown. */
  async function askChannels(): Promise<Partial<ConversationsState>> {
    const asked = ++channelListsAsked;
    const channels = await client.listChannels();
    if (asked < channelListShown) return {};
    channelListShown = asked;
    return { channels, channelsLoaded: true };
  }

  async function reloadStructure(): Promise<void> {
    const [teams, fresh] = await Promise.all([client.listTeams(), askChannels()]);
    slice.set({ teams, ...fresh });
  }

  async function refreshChannels(): Promise<void> {
    slice.set(await askChannels());
  }

  const actions = {
    refreshChannels,
    refreshTeams: async (): Promise<void> => {
      slice.set({ teams: await client.listTeams() });
    },
    reloadStructure,
    loadReads: async (channelId: string): Promise<void> => {
      try {
        const reads = await client.listReads(channelId);
        const byUser = Object.fromEntries(reads.map((read) => [read.userId, read.readAt]));
        slice.set({ reads: { ...slice.get().reads, [channelId]: byUser } });
      } catch {
        // The previous receipts stay.
      }
    },
    /** Tells the service the conversation is read, then takes its counts from the service. */
    readConversation: async (channelId: string): Promise<void> => {
      await client.markRead(channelId);
      await refreshChannels();
    },
    setMuted: async (channelId: string, muted: boolean): Promise<void> => {
      changeChannel(channelId, (channel) => ({ ...channel, muted }));
      await client.setMuted(channelId, muted);
    },
    setPinned: async (channelId: string, pinned: boolean): Promise<void> => {
      changeChannel(channelId, (channel) => ({ ...channel, pinned }));
      await client.setPinned(channelId, pinned);
    },
  };

  /** Tells the service the conversation is read, then clears its badges here. */
  async function markRead(channelId: string): Promise<void> {
    await client.markRead(channelId);
    changeChannel(channelId, (channel) => ({ ...channel, unread: 0, mentions: 0 }));
  }

  function onRead(event: Partial<ReadEvent>): void {
    const { channelId, userId, readAt } = event;
    if (!channelId || !userId || !readAt) return;
    const { reads } = slice.get();
    const known = reads[channelId]?.[userId];
    if (known !== undefined && known >= readAt) return;
    slice.set({ reads: { ...reads, [channelId]: { ...reads[channelId], [userId]: readAt } } });
  }

  function onArrival(message: Message, context: ArrivalContext): void {
    slice.set({ channels: channelsAfterArrival(slice.get().channels, message, context) });
  }

  return { slice, actions, askChannels, markRead, onRead, onArrival };
}
