import { vi } from 'vitest';

type Reply = { status: number; body?: unknown };

/**
 * Stubs fetch with answers by method and path; an unlisted path answers 404. Returns the mock so a
 * test can inspect what was sent.
 */
export function fakeService(routes: Record<string, Reply>) {
  const fetchMock = vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
    const { pathname } = new URL(String(input));
    const reply = routes[`${init?.method ?? 'GET'} ${pathname}`] ?? {
      status: 404,
      body: { error: 'Recurso não encontrado.' },
    };
    return new Response(reply.body === undefined ? null : JSON.stringify(reply.body), {
      status: reply.status,
    });
  });
  vi.stubGlobal('fetch', fetchMock);
  return fetchMock;
}

export const BRUNO = {
  id: '7',
  name: 'Bruno Costa',
  email: 'bruno.costa@demo.korvel.test',
  presence: 'available',
} as const;
