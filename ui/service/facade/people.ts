import { apiGet, apiPost } from '../http';
import type { PresenceEvent } from '../liveEvents';
import type { OrgNode, Presence, User, UserDetail } from '../records';
import { withQuery } from './query';

/** Non-blank text without "@", "@", more such text, ".", more such text. */
export const EMAIL_PATTERN = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

let usersCache: User[] = [];

export function cachedUsers(): readonly User[] {
  return usersCache;
}

function userById(id: string): User | undefined {
  return usersCache.find((user) => user.id === id);
}

/** Writes a live presence change into the cached person, if cached. */
export function cachePresence(event: PresenceEvent): User | undefined {
  const user = userById(event.userId);
  if (!user) return undefined;
  user.presence = event.status;
  if ('statusText' in event) user.statusText = event.statusText;
  return user;
}

async function listUsers(): Promise<User[]> {
  usersCache = await apiGet<User[]>('/api/korvel/users');
  return usersCache;
}

async function lookupUser(email: string): Promise<User | undefined> {
  const address = email.trim();
  if (!EMAIL_PATTERN.test(address)) return undefined;
  const found = await apiGet<User | null | undefined>(
    withQuery('/api/korvel/users/lookup', { email: address }),
  );
  if (!found) return undefined;
  if (!userById(found.id)) usersCache = [...usersCache, found];
  return found;
}

export const people = {
  listUsers,
  lookupUser,
  getUserDetail: (id: string) => apiGet<UserDetail>(`/api/korvel/users/${id}`),
  getOrg: () => apiGet<OrgNode[]>('/api/korvel/org'),
  setPresence: async (status: Presence, statusText?: string): Promise<void> => {
    await apiPost('/api/korvel/presence', { status, statusText });
  },
  helpers: { userById },
};
