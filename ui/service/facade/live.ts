import type {
  MessageMutation,
  PresenceEvent,
  ReactionEvent,
  ReadEvent,
  TypingEvent,
} from '../liveEvents';
import type { Message } from '../records';

type Callback<A extends unknown[]> = (...args: A) => void;

/** One set of callbacks per live-event kind; registering answers the remover. */
function listenerSet<A extends unknown[]>() {
  const callbacks = new Set<Callback<A>>();
  return {
    add: (callback: Callback<A>): (() => void) => {
      callbacks.add(callback);
      return () => {
        callbacks.delete(callback);
      };
    },
    emit: (...args: A): void => {
      // A copy, so a callback that unregisters itself does not disturb the others.
      for (const callback of [...callbacks]) callback(...args);
    },
  };
}

export const listeners = {
  messages: listenerSet<[channelId: string, message: Message]>(),
  typing: listenerSet<[TypingEvent]>(),
  presence: listenerSet<[PresenceEvent]>(),
  structure: listenerSet<[]>(),
  reconnected: listenerSet<[]>(),
  reads: listenerSet<[ReadEvent]>(),
  reactions: listenerSet<[ReactionEvent]>(),
  mutations: listenerSet<[MessageMutation]>(),
  activity: listenerSet<[]>(),
  tasks: listenerSet<[]>(),
};

export const liveRegistrations = {
  onMessage: listeners.messages.add,
  onTyping: listeners.typing.add,
  onPresence: listeners.presence.add,
  onRead: listeners.reads.add,
  onReaction: listeners.reactions.add,
  onMessageMutation: listeners.mutations.add,
  onActivityChanged: listeners.activity.add,
  onTasksChanged: listeners.tasks.add,
  onChannelsChanged: listeners.structure.add,
  onReconnected: listeners.reconnected.add,
};
