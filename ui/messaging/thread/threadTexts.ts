import type { Channel, Message, User } from '../../service/records';
import { EMOJI_TOKEN_RE } from '../emoji/catalog';
import { firstName } from '../../kit/people';
import { containsFolded } from '../../kit/textMatch';
import { isolated } from '../../workspace/bidi';

/** A message turned into a task title: no tokens or marks, at most 72 characters. */
export function tokenToTaskTitle(text: string): string {
  const bare = text.replace(EMOJI_TOKEN_RE, '').replace(/[*`#]/g, '').trim();
  if (!bare) return 'Nova tarefa';
  return bare.length > 72 ? `${bare.slice(0, 69)}...` : bare;
}

export function typingLine(names: readonly string[]): string | null {
  const first = names.map((name) => isolated(firstName(name)));
  if (first.length === 0) return null;
  if (first.length === 1) return `${first[0]} está digitando…`;
  if (first.length === 2) return `${first[0]} e ${first[1]} estão digitando…`;
  return 'Várias pessoas estão digitando…';
}

export type DeliveryStatus = 'read' | 'sent';

/** "read" once every other member has read up to the message. */
export function deliveryStatus(
  message: Message,
  channel: Channel,
  meId: string,
  reads: Partial<Record<string, number>> | undefined,
): DeliveryStatus | undefined {
  if (message.system) return undefined;
  const others = channel.memberIds.filter((id) => id !== meId);
  if (others.length === 0) return undefined;
  return others.every((id) => (reads?.[id] ?? -Infinity) >= message.ts) ? 'read' : 'sent';
}

export function authorLabel(
  authorId: string,
  meId: string,
  userById: (id: string) => User | undefined,
  self = 'Você',
): string {
  if (authorId === meId) return self;
  return userById(authorId)?.name ?? 'Desconhecido';
}

/** The loaded messages that match a search, when one is typed. */
export function searchMessages(messages: readonly Message[], query: string): Message[] {
  const needle = query.trim();
  if (!needle) return [...messages];
  return messages.filter((message) => !message.system && containsFolded(message.text, needle));
}

export function isPersonalNotes(channel: Channel, meId: string): boolean {
  return channel.type === 'dm' && channel.memberIds.every((id) => id === meId);
}

export function otherMemberId(channel: Channel, meId: string): string | undefined {
  return channel.type === 'dm' ? channel.memberIds.find((id) => id !== meId) : undefined;
}
