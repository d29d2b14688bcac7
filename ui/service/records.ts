/** The service's records as they arrive (camelCase JSON; times in milliseconds since the epoch). */

export type Presence = 'available' | 'busy' | 'dnd' | 'away' | 'offline';

export interface User {
  id: string;
  name: string;
  email?: string;
  initials?: string;
  avatar?: string;
  presence: Presence;
  statusText?: string;
  role?: string;
  department?: string;
  phone?: string;
  company?: string;
  external?: boolean;
  permissions?: string[];
  /** Role names; the service may send a number where a name is expected. */
  roles?: (string | number)[];
}

export interface UserDetail extends User {
  managerId?: string;
  managerName?: string;
  reports: User[];
}

export interface OrgNode {
  id: string;
  name: string;
  title?: string;
  department?: string;
  managerId: string | null;
  orderIndex?: number;
  presence?: Presence;
  avatar?: string;
  initials?: string;
}

export type ChannelType = 'channel' | 'dm' | 'group';

export interface Channel {
  id: string;
  type: ChannelType;
  name: string;
  topic?: string;
  memberIds: string[];
  unread: number;
  mentions: number;
  pinned: boolean;
  muted: boolean;
  private?: boolean;
  lastMessagePreview: string;
  lastActivity: number;
}

export interface Team {
  id: string;
  name: string;
  description?: string;
  color: string;
  glyph: string;
  channelIds: string[];
  memberIds: string[];
}

export interface Reaction {
  emoji: string;
  userIds: string[];
}

export interface Attachment {
  id: string;
  kind: string;
  name: string;
  ext?: string;
  size?: string;
  url?: string;
  downloadUrl?: string;
}

export interface Message {
  id: string;
  channelId: string;
  authorId: string;
  text: string;
  ts: number;
  edited?: boolean;
  pinned?: boolean;
  system?: boolean;
  replyToId?: string;
  replyCount?: number;
  forwardedFrom?: { name: string; context?: string };
  reactions?: Reaction[];
  attachments?: Attachment[];
}

export type TaskStatus = 'open' | 'in_progress' | 'blocked' | 'done' | 'cancelled';
export type TaskPriority = 'low' | 'normal' | 'high' | 'urgent';

export interface Task {
  id: string;
  title: string;
  description?: string;
  status: TaskStatus;
  priority: TaskPriority;
  dueAt: number | null;
  assigneeId: string;
  createdBy: string;
  channelId?: string;
  channelName?: string;
  sourceMessageId?: string;
  updatedAt: number;
}

export interface AgendaAttendee {
  userId?: string;
  email?: string;
  name?: string;
  status?: string;
}

export interface AgendaEvent {
  id: string;
  agendaId: string;
  source?: string;
  title: string;
  description?: string;
  start: number;
  end: number | null;
  allDay: boolean;
  isPublic: boolean;
  editable: boolean;
  location?: string;
  color?: string;
  status?: string;
  ownerId?: string;
  myRsvp?: string;
  attendees: AgendaAttendee[];
}

export interface Meeting {
  id: string;
  title: string;
  start: number;
  end: number;
  live: boolean;
  online: boolean;
  location?: string;
  attendeeIds: string[];
}

export type ActivityKind =
  'mention' | 'reaction' | 'reply' | 'missed_call' | 'meeting' | 'agenda' | 'system';

export interface Activity {
  id: string;
  kind: ActivityKind;
  actorId?: string;
  summary: string;
  channelId?: string;
  ts: number;
  read: boolean;
}

export interface CallRecord {
  id: string;
  withUserIds: string[];
  type: 'audio' | 'video';
  direction: 'incoming' | 'outgoing' | 'missed';
  ts: number;
  durationSec: number;
}

export interface FileEntry {
  id: string;
  name: string;
  ext: string;
  size: string;
  kind: string;
  ts: number;
  url: string;
  downloadUrl: string;
  channelId: string;
}

export interface MessageHit {
  messageId: string;
  text: string;
  ts: number;
  authorName: string;
  channelId: string;
  channelName: string;
  channelType: ChannelType;
}

export type SavedMessage = MessageHit;

export interface ScheduledMessage {
  id: string;
  channelId: string;
  channelName: string;
  text: string;
  scheduledAt: number;
  status: string;
}

/** The user's arrangement of the workspace, kept locally and on the service. */
export interface Preferences {
  sections: { id: string; name: string }[];
  assignments: Record<string, string>;
  hidden: string[];
  notifyAvailable: string[];
  order: string[];
  hiddenModules: string[];
}
