import { loadToken } from '../desktop/bridge';
import { API_BASE } from '../buildSettings';
import { emitApiEvent, NETWORK_CHANGE_EVENT, SESSION_EXPIRED_EVENT } from './apiEvents';

export const REQUEST_TIMEOUT_MS = 30000;

const NETWORK_FALLBACK_MESSAGE = 'Falha de rede';

/** The service answered with a non-success status. */
export class ApiError extends Error {
  override readonly name = 'ApiError';

  constructor(
    message: string,
    readonly status: number,
    readonly code?: string | number,
  ) {
    super(message);
  }
}

/** The request produced no HTTP answer at all (refused, unreachable, timed out). */
export class NetworkError extends Error {
  override readonly name = 'NetworkError';
  readonly isNetwork = true;
}

export function serverBaseUrl(): string {
  return API_BASE;
}

interface Answer {
  status: number;
  body: unknown;
}

interface SendOptions {
  method: string;
  url: string;
  headers: Record<string, string>;
  body?: BodyInit;
  announceOffline: boolean;
}

async function authHeaders(): Promise<Record<string, string>> {
  const token = await loadToken();
  return token ? { Authorization: `Bearer ${token}` } : {};
}

/** Empty text is "nothing"; text that is not JSON is kept as it came. */
function decodeBody(text: string): unknown {
  if (text === '') return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

/** Fetches and reads the whole body under one time-out that is cancelled either way. */
async function fetchWithTimeout(url: string, init: RequestInit): Promise<Answer> {
  const controller = new AbortController();
  // Only the timer aborts this controller, so an aborted signal means the time-out fired.
  const timer = setTimeout(() => {
    controller.abort();
  }, REQUEST_TIMEOUT_MS);
  try {
    const response = await fetch(url, { ...init, signal: controller.signal });
    return { status: response.status, body: decodeBody(await response.text()) };
  } catch (error) {
    if (controller.signal.aborted) {
      throw new NetworkError(`A requisição excedeu ${REQUEST_TIMEOUT_MS / 1000} segundos.`);
    }
    throw error;
  } finally {
    clearTimeout(timer);
  }
}

function nonEmptyText(value: unknown): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined;
}

function errorFromAnswer(answer: Answer, method: string, url: string): ApiError {
  const body =
    typeof answer.body === 'object' && answer.body !== null
      ? (answer.body as Record<string, unknown>)
      : {};
  let message = nonEmptyText(body.error) ?? nonEmptyText(body.message) ?? `HTTP ${answer.status}`;
  if (answer.status === 404) message += `${method} ${url}`;
  const code =
    typeof body.code === 'string' || typeof body.code === 'number' ? body.code : undefined;
  return new ApiError(message, answer.status, code);
}

async function send(options: SendOptions): Promise<Answer> {
  let answer: Answer;
  try {
    answer = await fetchWithTimeout(options.url, {
      method: options.method,
      headers: options.headers,
      body: options.body,
    });
  } catch (error) {
    const reason = (error instanceof Error && error.message) || NETWORK_FALLBACK_MESSAGE;
    if (options.announceOffline) {
      emitApiEvent(NETWORK_CHANGE_EVENT, { online: false, message: reason });
    }
    throw new NetworkError(`Não foi possível conectar a ${options.url} (${reason}).`);
  }
  if (answer.status < 200 || answer.status > 299) {
    if (answer.status === 401) emitApiEvent(SESSION_EXPIRED_EVENT);
    throw errorFromAnswer(answer, options.method, options.url);
  }
  emitApiEvent(NETWORK_CHANGE_EVENT, { online: true });
  return answer;
}

async function request<T>(method: string, path: string, body?: unknown): Promise<T> {
  const answer = await send({
    method,
    url: API_BASE + path,
    headers: { 'Content-Type': 'application/json', ...(await authHeaders()) },
    body: body === undefined ? undefined : JSON.stringify(body),
    announceOffline: true,
  });
  return (answer.status === 204 ? undefined : answer.body) as T;
}

export function apiGet<T = unknown>(path: string): Promise<T> {
  return request<T>('GET', path);
}

export function apiPost<T = unknown>(path: string, body?: unknown): Promise<T> {
  return request<T>('POST', path, body);
}

export function apiPut<T = unknown>(path: string, body?: unknown): Promise<T> {
  return request<T>('PUT', path, body);
}

export function apiDelete<T = unknown>(path: string, body?: unknown): Promise<T> {
  return request<T>('DELETE', path, body);
}

/** Multipart POST: the browser sets the boundary, so no Content-Type is given here. */
export async function apiUpload<T = unknown>(path: string, form: FormData): Promise<T> {
  const answer = await send({
    method: 'POST',
    url: API_BASE + path,
    headers: await authHeaders(),
    body: form,
    announceOffline: false,
  });
  return answer.body as T;
}
