import { apiGet } from './http';

const BASE = '/api/membership/atendimento-formando';

/** The graduate service queue; the rest of its operations come with its screens. */
export const atendimentoApi = {
  naoLidas: async (): Promise<number> => {
    const answer = await apiGet<{ data?: { total?: number } } | undefined>(`${BASE}/unread-count`);
    return answer?.data?.total ?? 0;
  },
};
