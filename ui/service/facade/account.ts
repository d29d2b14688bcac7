import { saveToken } from '../../desktop/bridge';
import { apiGet, apiPost, apiUpload } from '../http';
import { connectRealtime } from '../realtime';
import type { User } from '../records';

export interface SessionStarted {
  requires2fa: false;
  token: string;
  user: User;
}

export type LoginResult = { requires2fa: true; tempToken: string } | SessionStarted;

export type CodeChannel = 'email' | 'sms' | 'whatsapp';

export type LoginCodeRequest =
  | {
      needsChannelSelection: true;
      email: string;
      options: { type: CodeChannel; masked: string }[];
    }
  | { needsChannelSelection: false; email: string; channel: string; maskedTarget: string };

export interface ProfileChanges {
  firstName?: string;
  lastName?: string;
  phone?: string;
}

/** One of the user's own open sessions. */
export interface OpenSession {
  id: string;
  device: string;
  lastUsedAt: number;
  current: boolean;
}

type Json = Record<string, unknown>;

function asRecord(value: unknown): Json {
  return typeof value === 'object' && value !== null ? (value as Json) : {};
}

function firstNonEmptyText(...values: unknown[]): string | undefined {
  return values.find((value): value is string => typeof value === 'string' && value !== '');
}

function messageOr(answer: Json, fallback: string): { message: string } {
  return { message: firstNonEmptyText(answer.message) ?? fallback };
}

let signedInUserId = '';

export function meId(): string {
  return signedInUserId;
}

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

function secondFactorRequired(answer: Json): LoginResult | undefined {
  if (answer.requires_2fa !== true) return undefined;
  const tempToken = firstNonEmptyText(answer.temp_token);
  if (!tempToken) throw new Error('Servidor não retornou o token temporário de 2FA.');
  return { requires2fa: true, tempToken };
}

function sessionFromDataToken(answer: Json): Promise<SessionStarted> {
  const token = firstNonEmptyText(asRecord(answer.data).access_token);
  if (!token) throw new Error('Código inválido ou servidor não retornou a sessão.');
  return startSession(token);
}

async function login(username: string, password: string): Promise<LoginResult> {
  const answer = asRecord(await apiPost('/api/membership/auth/login', { username, password }));
  const pending = secondFactorRequired(answer);
  if (pending) return pending;
  const data = asRecord(answer.data);
  const token = firstNonEmptyText(data.access_token, data.token, answer.access_token);
  if (!token) throw new Error('Servidor não retornou token de sessão.');
  return startSession(token);
}

/** The second step, proven with the app's code (`token`) or a recovery code (`recovery_code`). */
async function secondStep(
  tempToken: string,
  proof: { token: string } | { recovery_code: string },
  remember: boolean,
): Promise<SessionStarted> {
  const answer = asRecord(
    await apiPost('/api/membership/auth/2fa/login', {
      temp_token: tempToken,
      ...proof,
      remember_me: remember,
    }),
  );
  return sessionFromDataToken(answer);
}

const verify2fa = (tempToken: string, code: string, remember = true) =>
  secondStep(tempToken, { token: code }, remember);

/** The second step with one of the recovery codes handed out when the factor was turned on. */
const verifyRecoveryCode = (tempToken: string, code: string, remember = true) =>
  secondStep(tempToken, { recovery_code: code }, remember);

/** Turns the pending factor on; the recovery codes come only in this answer. */
async function enable2fa(code: string): Promise<{ message: string; recoveryCodes: string[] }> {
  const answer = asRecord(await apiPost('/api/membership/auth/2fa/verify', { token: code }));
  const codes = Array.isArray(answer.recovery_codes) ? answer.recovery_codes : [];
  return {
    ...messageOr(answer, '2FA ativado com sucesso.'),
    recoveryCodes: codes.filter((item): item is string => typeof item === 'string' && item !== ''),
  };
}

async function requestLoginCode(
  identifier: string,
  channel?: CodeChannel,
): Promise<LoginCodeRequest> {
  const answer = asRecord(
    await apiPost(
      '/api/membership/auth/request-code',
      channel ? { identifier, channel } : { identifier },
    ),
  );
  const email = firstNonEmptyText(answer.email) ?? identifier;
  if (answer.needsChannelSelection === true) {
    const options = Array.isArray(answer.options)
      ? (answer.options as { type: CodeChannel; masked: string }[])
      : [];
    return { needsChannelSelection: true, email, options };
  }
  return {
    needsChannelSelection: false,
    email,
    channel: firstNonEmptyText(answer.channel) ?? channel ?? 'email',
    maskedTarget: firstNonEmptyText(answer.maskedTarget) ?? '',
  };
}

async function verifyLoginCode(email: string, code: string, remember = true): Promise<LoginResult> {
  const answer = asRecord(
    await apiPost('/api/membership/auth/verify-code', { email, code, remember_me: remember }),
  );
  return secondFactorRequired(answer) ?? sessionFromDataToken(answer);
}

async function setup2fa(): Promise<{ secret: string; qrCode: string }> {
  const answer = asRecord(await apiPost('/api/membership/auth/2fa/setup', {}));
  const secret = firstNonEmptyText(answer.secret);
  if (!secret) {
    throw new Error(messageOr(answer, 'Não foi possível gerar o segredo do 2FA.').message);
  }
  return { secret, qrCode: firstNonEmptyText(answer.qr_code) ?? '' };
}

function openSessionOf(value: unknown): OpenSession {
  const session = asRecord(value);
  return {
    id: typeof session.id === 'string' ? session.id : '',
    device: typeof session.device === 'string' ? session.device : '',
    lastUsedAt: Number(session.last_seen_at ?? 0),
    current: session.current === true,
  };
}

async function listSessions(): Promise<OpenSession[]> {
  const data = asRecord(await apiGet('/api/membership/auth/sessions')).data;
  return Array.isArray(data) ? data.map(openSessionOf) : [];
}

export const account = {
  login,
  verify2fa,
  verifyRecoveryCode,
  requestLoginCode,
  verifyLoginCode,
  forgotPassword: async (email: string) =>
    messageOr(
      asRecord(await apiPost('/api/membership/auth/forgot-password', { email })),
      'Se o e-mail existir, você receberá instruções para redefinir sua senha.',
    ),
  twoFactorStatus: async () => {
    const answer = asRecord(await apiGet('/api/membership/auth/me'));
    return { enabled: Boolean(asRecord(asRecord(answer.data).user).two_factor_enabled) };
  },
  setup2fa,
  enable2fa,
  disable2fa: async (password: string) =>
    messageOr(
      asRecord(await apiPost('/api/membership/auth/2fa/disable', { password })),
      '2FA desativado.',
    ),
  /** The password given again: for a few minutes the session may change sign-in factors and the phone. */
  confirmPassword: async (password: string) => {
    await apiPost('/api/membership/auth/confirm', { password });
  },
  logout: async () => {
    await apiPost('/api/membership/auth/logout', {});
  },
  listSessions,
  endSession: async (id: string) => {
    await apiPost(`/api/membership/auth/sessions/${encodeURIComponent(id)}/end`, {});
  },
  endOtherSessions: async () => {
    await apiPost('/api/membership/auth/sessions/end-others', {});
  },
  me,
  updateProfile: (changes: ProfileChanges) => apiPost<User>('/api/korvel/me', changes),
  uploadAvatar: async (file: File): Promise<User> => {
    const form = new FormData();
    form.append('avatar', file);
    await apiUpload('/api/membership/auth/upload-avatar', form);
    return me();
  },
};
