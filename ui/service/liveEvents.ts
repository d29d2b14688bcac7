import type { Activity, Message, Presence } from './records';

/** Payloads of the realtime channel's events as the facade's listeners receive them. */

export interface TypingEvent {
  channelId: string;
  userId: string;
  name?: string;
}

export interface PresenceEvent {
  userId: string;
  status: Presence;
  statusText?: string;
}

export interface ReadEvent {
  channelId: string;
  userId: string;
  readAt: number;
}

export interface ReactionEvent {
  messageId: string;
  userId: string;
  emoji: string;
  added: boolean;
}

export type MessageMutation =
  | { kind: 'edit'; messageId: string; text: string }
  | { kind: 'pin'; messageId: string; pinned: boolean }
  | { kind: 'delete'; messageId: string };

/** The general handlers the realtime channel dispatches to (installed by the facade). */
export interface RealtimeHandlers {
  onMessage: (message: Message) => void;
  onPresence: (event: PresenceEvent) => void;
  onReaction: (event: ReactionEvent) => void;
  onTyping: (event: TypingEvent) => void;
  onChannelsChanged: () => void;
  /** The connection came back: whatever was sent while it was down was never pushed. */
  onReconnected: () => void;
  onRead: (event: ReadEvent) => void;
  onMessageMutation: (mutation: MessageMutation) => void;
  onActivity: (activity: Activity) => void;
  onTasksChanged: () => void;
}

export interface CallRing {
  channelId: string;
  fromUserId: string;
  fromName: string;
  type: 'audio' | 'video';
  codigo: string;
  base: string;
}

export interface CallEvent {
  channelId: string;
}

/** Installed by the call layer and the call window. */
export interface CallHandlers {
  onRing: (ring: CallRing) => void;
  onCancelled: (event: CallEvent) => void;
  onDeclined: (event: CallEvent) => void;
  onAccepted: (event: CallEvent) => void;
  onPeers: (payload: unknown) => void;
  onPeerJoined: (payload: unknown) => void;
  onPeerLeft: (payload: unknown) => void;
  onSignal: (payload: unknown) => void;
}
