import { apiGet, apiPost } from '../http';
import { subscribeChannel } from '../realtime';
import type {
  Message,
  MessageHit,
  SavedMessage,
  ScheduledMessage,
  Task,
  FileEntry,
} from '../records';
import type { UploadDescriptor } from './attachmentUpload';
import { uploadAttachment } from './attachmentUpload';
import { postNothing } from './post';
import { withQuery } from './query';

export interface MessagePage {
  limit?: number;
  before?: string;
}

export interface Draft {
  text: string;
  replyToId?: string;
}

export interface GlobalSearchResult {
  files: { id: string; name: string; channelId: string }[];
  tasks: Pick<Task, 'id' | 'title' | 'status' | 'dueAt'>[];
}

const MIN_SEARCH_LENGTH = 2;

const channelPath = (channelId: string) => `/api/korvel/channels/${channelId}`;
const messagePath = (messageId: string) => `/api/korvel/messages/${messageId}`;

function listMessages(channelId: string, options: MessagePage = {}): Promise<Message[]> {
  subscribeChannel(channelId);
  return apiGet<Message[]>(
    withQuery(`${channelPath(channelId)}/messages`, {
      limit: options.limit ? options.limit : undefined,
      before: options.before,
    }),
  );
}

async function searchMessages(q: string, limit = 30): Promise<MessageHit[]> {
  const text = q.trim();
  if (text.length < MIN_SEARCH_LENGTH) return [];
  return apiGet<MessageHit[]>(withQuery('/api/korvel/messages/search', { q: text, limit }));
}

export const messages = {
  listMessages,
  searchMessages,
  sendMessage: (
    channelId: string,
    text: string,
    replyToId?: string,
    attachments?: UploadDescriptor[],
    mentionIds?: string[],
  ) =>
    apiPost<Message>(`${channelPath(channelId)}/messages`, {
      text,
      replyToId,
      attachments,
      mentionIds,
    }),
  uploadAttachment,
  editMessage: (messageId: string, text: string) => postNothing(messagePath(messageId), { text }),
  deleteMessage: (messageId: string) => postNothing(`${messagePath(messageId)}/delete`),
  reportMessage: (messageId: string, reason: string, details?: string) =>
    postNothing(`${messagePath(messageId)}/report`, { reason, details }),
  setMessageSaved: (messageId: string, saved: boolean) =>
    postNothing(`${messagePath(messageId)}/saved`, { saved }),
  listSavedMessages: () => apiGet<SavedMessage[]>('/api/korvel/saved-messages'),
  setMessagePinned: (messageId: string, pinned: boolean) =>
    postNothing(`${messagePath(messageId)}/pin`, { pinned }),
  toggleReaction: (messageId: string, emoji: string) =>
    postNothing(`${messagePath(messageId)}/reactions`, { emoji }),
  forwardMessage: (channelId: string, sourceMessageId: string) =>
    apiPost(`${channelPath(channelId)}/forward`, { sourceMessageId }),
  getDraft: async (channelId: string) =>
    (await apiGet<Draft | null | undefined>(`${channelPath(channelId)}/draft`)) ?? undefined,
  saveDraft: (channelId: string, text: string, replyToId?: string) =>
    postNothing(`${channelPath(channelId)}/draft`, { text, replyToId }),
  listScheduledMessages: () => apiGet<ScheduledMessage[]>('/api/korvel/scheduled-messages'),
  createScheduledMessage: (
    channelId: string,
    text: string,
    scheduledAt: number,
    mentionIds?: string[],
  ) => apiPost('/api/korvel/scheduled-messages', { channelId, text, scheduledAt, mentionIds }),
  cancelScheduledMessage: (id: string) =>
    postNothing(`/api/korvel/scheduled-messages/${id}/cancel`),
  globalSearch: (q: string) => apiGet<GlobalSearchResult>(withQuery('/api/korvel/search', { q })),
  listFiles: () => apiGet<FileEntry[]>('/api/korvel/files'),
};
