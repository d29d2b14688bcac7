import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { NETWORK_CHANGE_EVENT, onApiEvent, SESSION_EXPIRED_EVENT } from './apiEvents';
import {
  ApiError,
  apiDelete,
  apiGet,
  apiPost,
  apiUpload,
  NetworkError,
  REQUEST_TIMEOUT_MS,
  serverBaseUrl,
} from './http';
import { requestUrl } from '../testing/fakeService';

const fetchMock = vi.fn<typeof fetch>();
const url = (path: string) => serverBaseUrl() + path;

function answer(status: number, body = '') {
  fetchMock.mockResolvedValue(new Response(status === 204 ? null : body, { status }));
  if (status === 204 && body) {
    // Response refuses a body on 204; a server that sends one anyway is modelled by hand.
    fetchMock.mockResolvedValue({ status, text: () => Promise.resolve(body) } as Response);
  }
}

/** A transfer that only ends when its abort signal fires. */
function hang() {
  fetchMock.mockImplementation(
    (_input, init) =>
      new Promise((_resolve, reject) => {
        init?.signal?.addEventListener('abort', () =>
          reject(new DOMException('The operation was aborted.', 'AbortError')),
        );
      }),
  );
}

let events: { name: string; detail: unknown }[];
let unsubscribe: (() => void)[];

beforeEach(() => {
  vi.stubGlobal('fetch', fetchMock);
  fetchMock.mockReset();
  events = [];
  unsubscribe = ([NETWORK_CHANGE_EVENT, SESSION_EXPIRED_EVENT] as const).map((name) =>
    onApiEvent(name, (detail: unknown) => events.push({ name, detail })),
  );
});

afterEach(() => {
  unsubscribe.forEach((stop) => stop());
  vi.useRealTimers();
});

function sentRequest(): { url: string; init: RequestInit } {
  const [input, init] = fetchMock.mock.calls[0];
  return { url: requestUrl(input), init: init ?? {} };
}

describe('decoding a success answer', () => {
  it.each([
    ['empty body', 200, '', undefined],
    ['plain text', 200, 'pong', 'pong'],
    ['JSON', 201, '{"id":"7"}', { id: '7' }],
    ['204 with a body', 204, '{"ignored":true}', undefined],
  ])('%s', async (_case, status, body, expected) => {
    answer(status, body);
    expect(await apiGet('/api/korvel/x')).toEqual(expected);
    expect(events).toEqual([{ name: NETWORK_CHANGE_EVENT, detail: { online: true } }]);
  });
});

describe('error statuses', () => {
  it.each([
    ['HTML page', 500, '<html><body>Erro</body></html>', 'HTTP 500', undefined],
    [
      'empty error falls to message',
      400,
      '{"error":"","message":"Campo inválido","code":"E_FIELD"}',
      'Campo inválido',
      'E_FIELD',
    ],
    [
      'error wins over message',
      409,
      '{"error":"Já existe","message":"outro"}',
      'Já existe',
      undefined,
    ],
    ['JSON without texts', 403, '{"code":7}', 'HTTP 403', 7],
    [
      '404 gets method and URL',
      404,
      '{"error":"Not found"}',
      `Not foundGET ${url('/api/korvel/x')}`,
      undefined,
    ],
    ['404 with empty body', 404, '', `HTTP 404GET ${url('/api/korvel/x')}`, undefined],
  ])('%s', async (_case, status, body, message, code) => {
    answer(status, body);
    const error = await apiGet('/api/korvel/x').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ApiError);
    expect(error).toMatchObject({ name: 'ApiError', message, status, code });
    expect(events).toEqual([]);
  });

  it('announces an expired session on 401 before failing', async () => {
    answer(401, '{"error":"Sessão expirada. Entre novamente."}');
    await expect(apiPost('/api/korvel/me', {})).rejects.toMatchObject({
      status: 401,
      message: 'Sessão expirada. Entre novamente.',
    });
    expect(events).toEqual([{ name: SESSION_EXPIRED_EVENT, detail: null }]);
  });
});

describe('what is sent', () => {
  it('always declares JSON and omits Authorization without a token', async () => {
    answer(200);
    await apiGet('/api/korvel/users');
    const { url: sent, init } = sentRequest();
    expect(sent).toBe(url('/api/korvel/users'));
    expect(init.method).toBe('GET');
    expect(init.headers).toEqual({ 'Content-Type': 'application/json' });
    expect(init.body).toBeUndefined();
  });

  it.each([
    ['no body', undefined, undefined],
    ['explicit null', null, 'null'],
    ['object', { a: 1 }, '{"a":1}'],
  ])('serialises %s', async (_case, body, expected) => {
    localStorage.setItem('korvel.token', 'tok');
    answer(200);
    await apiDelete('/api/korvel/x', body);
    const { init } = sentRequest();
    expect(init.body).toBe(expected);
    expect(init.headers).toMatchObject({ Authorization: 'Bearer tok' });
  });

  it('uploads multipart without Content-Type and maps errors the same way', async () => {
    localStorage.setItem('korvel.token', 'tok');
    const form = new FormData();
    form.append('avatar', new Blob(['x']), 'a.png');
    answer(404, '{"error":"Sem rota"}');
    await expect(apiUpload('/api/up', form)).rejects.toThrow(`Sem rotaPOST ${url('/api/up')}`);
    const { init } = sentRequest();
    expect(init).toMatchObject({
      method: 'POST',
      body: form,
      headers: { Authorization: 'Bearer tok' },
    });
  });

  it('announces an expired session and a success for uploads too', async () => {
    answer(401);
    await expect(apiUpload('/api/up', new FormData())).rejects.toBeInstanceOf(ApiError);
    answer(200, '{"ok":true}');
    expect(await apiUpload('/api/up', new FormData())).toEqual({ ok: true });
    expect(events.map((event) => event.name)).toEqual([
      SESSION_EXPIRED_EVENT,
      NETWORK_CHANGE_EVENT,
    ]);
  });
});

describe('no HTTP answer', () => {
  it.each([
    ['its own message', new TypeError('Failed to fetch'), 'Failed to fetch'],
    ['no message', new TypeError(''), 'Falha de rede'],
  ])('wraps a failure with %s and goes offline', async (_case, failure, reason) => {
    fetchMock.mockRejectedValue(failure);
    const error = await apiGet('/api/korvel/me').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(NetworkError);
    expect(error).toMatchObject({
      isNetwork: true,
      message: `Não foi possível conectar a ${url('/api/korvel/me')} (${reason}).`,
    });
    expect(events).toEqual([
      { name: NETWORK_CHANGE_EVENT, detail: { online: false, message: reason } },
    ]);
  });

  const timeoutText = 'A requisição excedeu 30 segundos.';

  it('gives up after the time-out with the nested message', async () => {
    vi.useFakeTimers();
    hang();
    const pending = apiGet('/api/korvel/slow').catch((e: unknown) => e);
    await vi.advanceTimersByTimeAsync(REQUEST_TIMEOUT_MS - 1);
    expect(events).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    const error = await pending;
    expect(error).toBeInstanceOf(NetworkError);
    expect((error as Error).message).toBe(
      `Não foi possível conectar a ${url('/api/korvel/slow')} (${timeoutText}).`,
    );
    expect(events).toEqual([
      { name: NETWORK_CHANGE_EVENT, detail: { online: false, message: timeoutText } },
    ]);
  });

  it('times out an upload with the same message but announces nothing', async () => {
    vi.useFakeTimers();
    hang();
    const pending = apiUpload('/api/up', new FormData()).catch((e: unknown) => e);
    await vi.advanceTimersByTimeAsync(REQUEST_TIMEOUT_MS);
    expect((await pending) as Error).toMatchObject({
      isNetwork: true,
      message: `Não foi possível conectar a ${url('/api/up')} (${timeoutText}).`,
    });
    expect(events).toEqual([]);
  });

  it('cancels the timer once the answer arrived', async () => {
    vi.useFakeTimers();
    answer(200, '{}');
    await apiGet('/api/korvel/x');
    expect(vi.getTimerCount()).toBe(0);
  });
});
