import { saveToken } from '../desktop/bridge';
import type { User } from './records';
import { apiGet, apiPost } from './http';
import { connectRealtime } from './realtime';

export interface SessionStarted {
  requires2fa: false;
  token: string;
  user: User;
}

export type LoginResult = { requires2fa: true; tempToken: string } | SessionStarted;

type Json = Record<string, unknown>;

function asRecord(value: unknown): Json {
  return typeof value === 'object' && value !== null ? (value as Json) : {};
}

function firstNonEmptyText(...values: unknown[]): string | undefined {
  return values.find((value): value is string => typeof value === 'string' && value !== '');
}

let signedInUserId = '';

async function me(): Promise<User> {
  const user = await apiGet<User>('/api/korvel/me');
  signedInUserId = user.id;
  connectRealtime();
  return user;
}

/** Keeps the new session, then fetches who it belongs to. */
async function startSession(token: string): Promise<SessionStarted> {
  await saveToken(token);
  connectRealtime();
  const user = await me();
  return { requires2fa: false, token, user };
}

async function login(username: string, password: string): Promise<LoginResult> {
  const answer = asRecord(await apiPost('/api/membership/auth/login', { username, password }));
  if (answer.requires_2fa === true) {
    const tempToken = firstNonEmptyText(answer.temp_token);
    if (!tempToken) throw new Error('Servidor não retornou o token temporário de 2FA.');
    return { requires2fa: true, tempToken };
  }
  const data = asRecord(answer.data);
  const token = firstNonEmptyText(data.access_token, data.token, answer.access_token);
  if (!token) throw new Error('Servidor não retornou token de sessão.');
  return startSession(token);
}

async function verify2fa(
  tempToken: string,
  code: string,
  remember = true,
): Promise<SessionStarted> {
  const answer = asRecord(
    await apiPost('/api/membership/auth/2fa/login', {
      temp_token: tempToken,
      token: code,
      remember_me: remember,
    }),
  );
  const token = firstNonEmptyText(asRecord(answer.data).access_token);
  if (!token) throw new Error('Código inválido ou servidor não retornou a sessão.');
  return startSession(token);
}

/** The service facade: one operation per endpoint. */
export const client = {
  mode: 'live' as const,
  /** The signed-in user's id; empty before the first `me`. */
  get meId(): string {
    return signedInUserId;
  },
  login,
  verify2fa,
  me,
};
