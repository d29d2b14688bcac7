import { apiGet, apiPost } from '../http';
import type { OrgNode, Presence, User, UserDetail } from '../records';
import { withQuery } from './query';

/** Non-blank text without "@", "@", more such text, ".", more such text. */
export const EMAIL_PATTERN = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

async function lookupUser(email: string): Promise<User | undefined> {
  const address = email.trim();
  if (!EMAIL_PATTERN.test(address)) return undefined;
  const found = await apiGet<User | null | undefined>(
    withQuery('/api/korvel/users/lookup', { email: address }),
  );
  return found ?? undefined;
}

export const people = {
  listUsers: () => apiGet<User[]>('/api/korvel/users'),
  lookupUser,
  getUserDetail: (id: string) => apiGet<UserDetail>(`/api/korvel/users/${id}`),
  getOrg: () => apiGet<OrgNode[]>('/api/korvel/org'),
  setPresence: async (status: Presence, statusText?: string): Promise<void> => {
    await apiPost('/api/korvel/presence', { status, statusText });
  },
};
