import type { Socket } from 'socket.io-client';
import { loadToken } from '../desktop/bridge';
import type { ClientEventName, ServiceEventName } from './apiCatalogue';
import { serverBaseUrl } from './http';
import type {
  CallEvent,
  CallHandlers,
  CallRing,
  PresenceEvent,
  ReactionEvent,
  ReadEvent,
  RealtimeHandlers,
  TypingEvent,
} from './liveEvents';
import type { Activity, Message } from './records';

export const RECONNECT_DELAY_MS = 500;
export const RECONNECT_DELAY_MAX_MS = 3000;
export const CONNECT_TIMEOUT_MS = 10000;

type ExtraListener = (payload: unknown) => void;

let socket: Socket | null = null;
/** Bumped by every disconnect, so a connection still being prepared knows it was cancelled. */
let generation = 0;
let preparing = false;
let connectedOnce = false;
let nudgesInstalled = false;
const handlers: Partial<RealtimeHandlers> = {};
const callHandlers: Partial<CallHandlers> = {};
const subscribed = new Set<string>();
const extraListeners = new Map<string, Set<ExtraListener>>();

export function setRealtimeHandlers(installed: Partial<RealtimeHandlers>): void {
  Object.assign(handlers, installed);
}

export function setCallHandlers(installed: Partial<CallHandlers>): void {
  Object.assign(callHandlers, installed);
}

/** Server events with a fixed meaning, and where each goes. */
function bindFixedEvents(target: Socket): void {
  const relay = (event: ServiceEventName, dispatch: (payload: never) => void) => {
    target.on(event, dispatch as (payload: unknown) => void);
  };
  relay('korvel:message', (message: Message) => handlers.onMessage?.(message));
  relay('korvel:presence', (event: PresenceEvent) => handlers.onPresence?.(event));
  relay('korvel:reaction', (event: ReactionEvent) => handlers.onReaction?.(event));
  relay('korvel:typing', (event: TypingEvent) => handlers.onTyping?.(event));
  relay('korvel:channels', () => handlers.onChannelsChanged?.());
  relay('korvel:read', (event: ReadEvent) => handlers.onRead?.(event));
  relay('korvel:message-edit', (event: { messageId: string; text: string }) =>
    handlers.onMessageMutation?.({ ...event, kind: 'edit' }),
  );
  relay('korvel:message-pin', (event: { messageId: string; pinned: boolean }) =>
    handlers.onMessageMutation?.({ ...event, kind: 'pin' }),
  );
  relay('korvel:message-delete', (event: { messageId: string }) =>
    handlers.onMessageMutation?.({ ...event, kind: 'delete' }),
  );
  relay('korvel:activity', (activity: Activity) => handlers.onActivity?.(activity));
  relay('korvel:task', () => handlers.onTasksChanged?.());
  relay('korvel:task-delete', () => handlers.onTasksChanged?.());
  relay('korvel:call:ring', (ring: CallRing) => callHandlers.onRing?.(ring));
  relay('korvel:call:cancelled', (event: CallEvent) => callHandlers.onCancelled?.(event));
  relay('korvel:call:declined', (event: CallEvent) => callHandlers.onDeclined?.(event));
  relay('korvel:call:accepted', (event: CallEvent) => callHandlers.onAccepted?.(event));
  relay('korvel:call:peers', (payload) => callHandlers.onPeers?.(payload));
  relay('korvel:call:peer-joined', (payload) => callHandlers.onPeerJoined?.(payload));
  relay('korvel:call:peer-left', (payload) => callHandlers.onPeerLeft?.(payload));
  relay('korvel:call:signal', (payload) => callHandlers.onSignal?.(payload));
}

/** Sends an event the service takes (see the route catalogue). */
function sendEvent(target: Socket | null, event: ClientEventName, payload: unknown): void {
  target?.emit(event, payload);
}

function onConnect(target: Socket): void {
  for (const channelId of subscribed) sendEvent(target, 'korvel:subscribe', channelId);
  // Teams and conversations may have changed while the connection was down.
  if (connectedOnce) {
    handlers.onChannelsChanged?.();
    handlers.onReconnected?.();
  }
  connectedOnce = true;
}

/** A window coming back to the user retries at once instead of waiting for the next attempt. */
function nudge(): void {
  if (socket && !socket.connected) socket.disconnect().connect();
}

function installNudges(): void {
  if (nudgesInstalled) return;
  nudgesInstalled = true;
  window.addEventListener('focus', nudge);
  window.addEventListener('online', nudge);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') nudge();
  });
}

async function createSocket(started: number): Promise<void> {
  const base = serverBaseUrl();
  const token = await loadToken();
  if (!base || started !== generation) return;
  const { io } = await import('socket.io-client');
  if (started !== generation || socket) return;
  const created = io(base, {
    transports: ['websocket', 'polling'],
    auth: { token: token ?? '' },
    reconnection: true,
    reconnectionDelay: RECONNECT_DELAY_MS,
    reconnectionDelayMax: RECONNECT_DELAY_MAX_MS,
    timeout: CONNECT_TIMEOUT_MS,
  });
  bindFixedEvents(created);
  for (const [event, callbacks] of extraListeners) {
    for (const callback of callbacks) created.on(event, callback);
  }
  created.on('connect', () => {
    onConnect(created);
  });
  socket = created;
  installNudges();
}

/** Opens the connection unless one exists or is being prepared. */
export function connectRealtime(): void {
  if (socket || preparing) return;
  preparing = true;
  const started = generation;
  createSocket(started)
    .catch(() => {
      // Without the library or a socket the window simply stays offline on this channel.
    })
    .finally(() => {
      if (started === generation) preparing = false;
    });
}

export function disconnectRealtime(): void {
  generation += 1;
  preparing = false;
  socket?.disconnect();
  socket = null;
  subscribed.clear();
}

export function subscribeChannel(channelId: string): void {
  subscribed.add(channelId);
  sendEvent(socket, 'korvel:subscribe', channelId);
}

export function emitTyping(channelId: string): void {
  sendEvent(socket, 'korvel:typing', channelId);
}

export function callRing(
  channelId: string,
  toUserIds: string[],
  type: 'audio' | 'video',
  codigo: string,
  base: string,
): void {
  sendEvent(socket, 'korvel:call:ring', { channelId, toUserIds, type, codigo, base });
}

export function callCancel(channelId: string, toUserIds: string[]): void {
  sendEvent(socket, 'korvel:call:cancel', { channelId, toUserIds });
}

export function callDecline(channelId: string, toUserId: string): void {
  sendEvent(socket, 'korvel:call:decline', { channelId, toUserId });
}

export function callAccept(channelId: string, toUserId: string): void {
  sendEvent(socket, 'korvel:call:accept', { channelId, toUserId });
}

/** Listens to an event outside the fixed list, on this socket and on any later one. */
export function onServerEvent(event: string, callback: ExtraListener): () => void {
  let callbacks = extraListeners.get(event);
  if (!callbacks) {
    callbacks = new Set();
    extraListeners.set(event, callbacks);
  }
  callbacks.add(callback);
  socket?.on(event, callback);
  return () => {
    extraListeners.get(event)?.delete(callback);
    socket?.off(event, callback);
  };
}
