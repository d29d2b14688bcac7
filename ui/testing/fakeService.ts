import { vi } from 'vitest';

export type Reply = { status: number; body?: unknown };

/** What a test sees of one request that reached the fake service. */
export interface SentRequest {
  method: string;
  /** Path and query exactly as sent, without the base address. */
  target: string;
  headers: Record<string, string>;
  /** The JSON body decoded, the raw body when it is not text, undefined when none was sent. */
  body: unknown;
}

export function requestUrl(input: RequestInfo | URL): string {
  return input instanceof Request ? input.url : input.toString();
}

function decodeSentBody(body: BodyInit | null | undefined): unknown {
  if (body === undefined || body === null) return undefined;
  return typeof body === 'string' ? JSON.parse(body) : body;
}

export type FetchMock = ReturnType<typeof vi.fn<typeof fetch>>;

/** Every request the mock received, in order. */
export function sentRequests(fetchMock: FetchMock): SentRequest[] {
  return fetchMock.mock.calls.map(([input, init]) => {
    const url = new URL(requestUrl(input));
    return {
      method: init?.method ?? 'GET',
      target: url.pathname + url.search,
      headers: { ...(init?.headers as Record<string, string> | undefined) },
      body: decodeSentBody(init?.body),
    };
  });
}

/**
 * Stubs fetch with answers by method and path (a function may compute the answer from the
 * request); an unlisted path answers 404. Returns the mock so a test can inspect what was sent.
 */
export function fakeService(
  routes: Record<string, Reply | ((body: unknown) => Reply)>,
  fallback: Reply = { status: 404, body: { error: 'Recurso não encontrado.' } },
) {
  const fetchMock = vi.fn<typeof fetch>((input, init) => {
    const { pathname } = new URL(requestUrl(input));
    const found = routes[`${init?.method ?? 'GET'} ${pathname}`] as
      (typeof routes)[string] | undefined;
    const reply =
      (typeof found === 'function' ? found(decodeSentBody(init?.body)) : found) ?? fallback;
    return Promise.resolve(
      new Response(reply.body === undefined ? null : JSON.stringify(reply.body), {
        status: reply.status,
      }),
    );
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

/** Stubs fetch so that every request gets the same answer. */
export function answerEverything(reply: Reply) {
  return fakeService({}, reply);
}
