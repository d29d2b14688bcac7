import type { MessageMutation, ReactionEvent } from '../../service/liveEvents';
import type { Message, Reaction } from '../../service/records';

/** Older page in front of the loaded list, leaving out what is already there. */
export function prependPage(loaded: readonly Message[], page: readonly Message[]): Message[] {
  const known = new Set(loaded.map((message) => message.id));
  return [...page.filter((message) => !known.has(message.id)), ...loaded];
}

/**
 * A message appended unless a message with its id is already loaded; a new reply counts on the
 * loaded message it answers.
 */
export function appendMessage(loaded: readonly Message[], message: Message): Message[] {
  if (loaded.some((known) => known.id === message.id)) return [...loaded];
  const counted = loaded.map((known) =>
    known.id === message.replyToId ? { ...known, replyCount: (known.replyCount ?? 0) + 1 } : known,
  );
  return [...counted, message];
}

/** One reaction per user: the user leaves every reaction, then joins `emoji` when adding. */
export function withReaction(
  reactions: readonly Reaction[] | undefined,
  userId: string,
  emoji: string,
  added: boolean,
): Reaction[] | undefined {
  const next = (reactions ?? [])
    .map((reaction) => ({ ...reaction, userIds: reaction.userIds.filter((id) => id !== userId) }))
    .filter((reaction) => reaction.userIds.length > 0);
  if (added) {
    const index = next.findIndex((reaction) => reaction.emoji === emoji);
    if (index >= 0) next[index] = { ...next[index], userIds: [...next[index].userIds, userId] };
    else next.push({ emoji, userIds: [userId] });
  }
  return next.length > 0 ? next : undefined;
}

function withReactions(message: Message, reactions: Reaction[] | undefined): Message {
  const rest = { ...message };
  delete rest.reactions;
  return reactions ? { ...rest, reactions } : rest;
}

export function applyReaction(loaded: readonly Message[], event: ReactionEvent): Message[] {
  return loaded.map((message) =>
    message.id === event.messageId
      ? withReactions(
          message,
          withReaction(message.reactions, event.userId, event.emoji, event.added),
        )
      : message,
  );
}

/** The user's own pick: the same emoji again takes the reaction back, another one moves it. */
export function toggleOwnReaction(message: Message, userId: string, emoji: string): Message {
  const current = message.reactions?.find((reaction) => reaction.userIds.includes(userId));
  const added = current?.emoji !== emoji;
  return withReactions(message, withReaction(message.reactions, userId, emoji, added));
}

export function applyMutation(loaded: readonly Message[], mutation: MessageMutation): Message[] {
  if (mutation.kind === 'delete')
    return loaded.filter((message) => message.id !== mutation.messageId);
  return loaded.map((message) => {
    if (message.id !== mutation.messageId) return message;
    return mutation.kind === 'edit'
      ? { ...message, text: mutation.text, edited: true }
      : { ...message, pinned: mutation.pinned };
  });
}
