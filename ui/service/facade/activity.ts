import { apiGet } from '../http';
import type { Activity, Preferences } from '../records';
import { listeners } from './live';
import { postNothing } from './post';

export type SharePermission = 'view' | 'edit';

export type ShareTarget = { userId: string } | { channelId: string };

const sharesPath = (type: string, resourceId: string) => `/api/korvel/shares/${type}/${resourceId}`;

export const activity = {
  listActivity: () => apiGet<Activity[]>('/api/korvel/activity'),
  markAllActivityRead: async () => {
    await postNothing('/api/korvel/activity/read-all');
    listeners.activity.emit();
  },
  getUserPreferences: () => apiGet<Partial<Preferences> | null>('/api/korvel/preferences'),
  saveUserPreferences: (prefs: Preferences) => postNothing('/api/korvel/preferences', prefs),
  listShares: (type: string, resourceId: string) =>
    apiGet<Record<string, unknown>[]>(sharesPath(type, resourceId)),
  saveShare: (
    type: string,
    resourceId: string,
    share: ShareTarget & { permission: SharePermission },
  ) => postNothing(sharesPath(type, resourceId), share),
  deleteShare: (type: string, resourceId: string, shareId: string) =>
    postNothing(`${sharesPath(type, resourceId)}/${shareId}/delete`),
};
