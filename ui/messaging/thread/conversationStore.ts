import { client } from '../../service/client';
import type { MessageMutation, ReactionEvent } from '../../service/liveEvents';
import type { Message } from '../../service/records';
import type { UploadDescriptor } from '../composer/pendingUploads';
import {
  appendMessage,
  applyMutation,
  applyReaction,
  prependPage,
  toggleOwnReaction,
} from './messageChanges';

export const PAGE = 50;

export interface ConversationState {
  messages: Message[];
  loading: boolean;
  /** Older messages remain on the service. */
  hasMore: boolean;
  loadingOlder: boolean;
  /** The first page could not be read; the view offers to try again. */
  failed: boolean;
}

export interface ConversationsState {
  activeId: string | null;
  byId: Partial<Record<string, ConversationState>>;
  /** The newest message that arrived live in the active conversation, for announcing it. */
  arrival: Message | null;
}

const EMPTY: ConversationState = {
  messages: [],
  loading: true,
  hasMore: false,
  loadingOlder: false,
  failed: false,
};

/** Messages per conversation for one conversation view, kept current from the live events. */
export function createConversationStore(meId: string) {
  let state: ConversationsState = { activeId: null, byId: {}, arrival: null };
  const listeners = new Set<() => void>();

  const getState = () => state;
  const conversation = (id: string): ConversationState => state.byId[id] ?? EMPTY;

  function set(changes: Partial<ConversationsState>): void {
    state = { ...state, ...changes };
    for (const listener of [...listeners]) listener();
  }

  function patch(id: string, changes: Partial<ConversationState>): void {
    set({ byId: { ...state.byId, [id]: { ...conversation(id), ...changes } } });
  }

  function mapLoaded(change: (messages: Message[]) => Message[]): void {
    const byId: ConversationsState['byId'] = {};
    for (const [id, loaded] of Object.entries(state.byId)) {
      if (loaded) byId[id] = { ...loaded, messages: change(loaded.messages) };
    }
    set({ byId });
  }

  /** Loads the newest page; an answer for a conversation left meanwhile is dropped. */
  async function open(id: string): Promise<void> {
    set({ activeId: id, arrival: null });
    patch(id, { loading: true, hasMore: false, loadingOlder: false, failed: false });
    let page: Message[];
    try {
      page = await client.listMessages(id, { limit: PAGE });
    } catch (error) {
      if (state.activeId === id) patch(id, { loading: false, failed: true });
      throw error;
    }
    if (state.activeId !== id) return;
    patch(id, { messages: page, hasMore: page.length >= PAGE, loading: false });
  }

  /** Answers whether anything was put in front. */
  async function loadOlder(id: string): Promise<boolean> {
    const current = conversation(id);
    const oldest = current.messages.at(0);
    if (!oldest || !current.hasMore || current.loadingOlder || current.loading) return false;
    patch(id, { loadingOlder: true });
    try {
      const page = await client.listMessages(id, { limit: PAGE, before: oldest.id });
      if (page.length === 0) {
        patch(id, { hasMore: false });
        return false;
      }
      patch(id, {
        messages: prependPage(conversation(id).messages, page),
        hasMore: page.length >= PAGE,
      });
      return true;
    } finally {
      patch(id, { loadingOlder: false });
    }
  }

  /** Replaces the loaded messages with as many fresh ones as are shown. */
  async function reload(id: string): Promise<void> {
    const loaded = conversation(id).messages;
    const limit = Math.max(PAGE, loaded.length);
    const messages = await client.listMessages(id, { limit });
    // Newer messages may have pushed the oldest loaded one out of the page: it is older again.
    const oldest = loaded.at(0);
    const cutOff = oldest !== undefined && !messages.some((m) => m.id === oldest.id);
    patch(id, {
      messages,
      hasMore: conversation(id).hasMore || (cutOff && messages.length >= limit),
    });
  }

  function add(id: string, message: Message): void {
    patch(id, { messages: appendMessage(conversation(id).messages, message) });
  }

  function change(id: string, messageId: string, edit: (message: Message) => Message): void {
    patch(id, {
      messages: conversation(id).messages.map((m) => (m.id === messageId ? edit(m) : m)),
    });
  }

  function onMessage(channelId: string, message: Message): void {
    const loaded = state.byId[channelId];
    if (!loaded) return;
    const isNew = !loaded.messages.some((known) => known.id === message.id);
    add(channelId, message);
    if (isNew && channelId === state.activeId && message.authorId !== meId)
      set({ arrival: message });
  }

  function onReaction(event: ReactionEvent): void {
    mapLoaded((messages) => applyReaction(messages, event));
  }

  function onMutation(mutation: MessageMutation): void {
    mapLoaded((messages) => applyMutation(messages, mutation));
  }

  function start(): () => void {
    const stops = [
      client.onMessage(onMessage),
      client.onReaction(onReaction),
      client.onMessageMutation(onMutation),
    ];
    return () => {
      for (const stop of stops) stop();
    };
  }

  return {
    getState,
    subscribe: (listener: () => void) => {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    conversation,
    open,
    loadOlder,
    reload,
    add,
    remove: (id: string, messageId: string) => {
      patch(id, { messages: conversation(id).messages.filter((m) => m.id !== messageId) });
    },
    setPinned: (id: string, messageId: string, pinned: boolean) => {
      change(id, messageId, (m) => ({ ...m, pinned }));
    },
    toggleReaction: (id: string, messageId: string, emoji: string) => {
      change(id, messageId, (m) => toggleOwnReaction(m, meId, emoji));
    },
    /** Sends a message; the caller shows the answer with `add`. */
    send: (
      id: string,
      text: string,
      sent: { replyToId?: string; attachments?: UploadDescriptor[]; mentionIds?: string[] },
    ) => client.sendMessage(id, text, sent.replyToId, sent.attachments, sent.mentionIds),
    /** The loaded message the conversation's saved draft replies to, if any. */
    draftReplyTarget: async (id: string): Promise<Message | undefined> => {
      const target = (await client.getDraft(id))?.replyToId;
      return target ? conversation(id).messages.find((m) => m.id === target) : undefined;
    },
    start,
  };
}

export type ConversationStore = ReturnType<typeof createConversationStore>;
