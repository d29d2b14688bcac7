import { apiGet, apiPost } from '../http';
import { postNothing } from './post';

export type AdminRecord = Record<string, unknown>;

export interface Automation extends AdminRecord {
  id?: string;
}

const ADMIN = '/api/korvel/admin';

export const admin = {
  getKorvelAnalytics: () => apiGet<AdminRecord>(`${ADMIN}/analytics`),
  listReports: () => apiGet<AdminRecord[]>(`${ADMIN}/reports`),
  resolveReport: (id: string, status: string, resolution?: string) =>
    postNothing(`${ADMIN}/reports/${id}`, { status, resolution }),
  listAudit: () => apiGet<AdminRecord[]>(`${ADMIN}/audit`),
  listAutomations: () => apiGet<Automation[]>(`${ADMIN}/automations`),
  saveAutomation: (automation: Automation) =>
    postNothing(
      automation.id ? `${ADMIN}/automations/${automation.id}` : `${ADMIN}/automations`,
      automation,
    ),
  triggerAutomation: (eventType: string, data: AdminRecord = {}) =>
    apiPost(`${ADMIN}/automations/trigger/event`, { eventType, data }),
  getKorvelSettings: () => apiGet<AdminRecord>(`${ADMIN}/settings`),
  saveKorvelSettings: (settings: AdminRecord) => postNothing(`${ADMIN}/settings`, settings),
};
