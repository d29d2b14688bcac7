import { account, meId } from './facade/account';
import { activity } from './facade/activity';
import { admin } from './facade/admin';
import { agenda } from './facade/agenda';
import { businessAgendas } from './facade/businessAgendas';
import { conversations } from './facade/conversations';
import { documents } from './facade/documents';
import { listeners, liveRegistrations } from './facade/live';
import { messages } from './facade/messages';
import { people } from './facade/people';
import { tasks } from './facade/tasks';
import type { RealtimeHandlers } from './liveEvents';
import { emitTyping, setRealtimeHandlers } from './realtime';

export type {
  LoginCodeRequest,
  LoginResult,
  OpenSession,
  ProfileChanges,
  SessionStarted,
} from './facade/account';
export type { NewTeam, NewTeamChannel } from './facade/conversations';

/** How the facade turns realtime events into its listeners' calls; alerts wrap these. */
export const facadeHandlers: RealtimeHandlers = {
  onMessage: (message) => {
    listeners.messages.emit(message.channelId, message);
  },
  onPresence: listeners.presence.emit,
  onReaction: listeners.reactions.emit,
  onTyping: listeners.typing.emit,
  onChannelsChanged: listeners.structure.emit,
  onReconnected: listeners.reconnected.emit,
  onRead: listeners.reads.emit,
  onMessageMutation: listeners.mutations.emit,
  onActivity: () => {
    listeners.activity.emit();
  },
  onTasksChanged: listeners.tasks.emit,
};

setRealtimeHandlers(facadeHandlers);

/** The service facade: one operation per endpoint, plus the live-event registrations. */
export const client = {
  mode: 'live' as const,
  /** The signed-in user's id; empty before the first `me`. */
  get meId(): string {
    return meId();
  },
  ...account,
  ...people,
  ...conversations,
  ...messages,
  ...tasks,
  ...agenda,
  ...businessAgendas,
  ...activity,
  ...documents,
  ...admin,
  ...liveRegistrations,
  sendTyping: emitTyping,
};
