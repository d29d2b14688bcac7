import { describe, expect, it, vi } from 'vitest';
import { BRUNO, fakeService, sentRequests } from '../testing/fakeService';
import { client, facadeHandlers } from './client';

const LOGIN = 'POST /api/membership/auth/login';
const ME = 'GET /api/korvel/me';

describe('client.login', () => {
  it.each([
    ['data.access_token', { data: { access_token: 'a', token: 'b' }, access_token: 'c' }, 'a'],
    ['data.token', { data: { access_token: '', token: 'b' }, access_token: 'c' }, 'b'],
    ['top-level access_token', { data: {}, access_token: 'c' }, 'c'],
  ])(
    'takes the session token from %s, stores it and asks who signed in',
    async (_c, body, token) => {
      const fetchMock = fakeService({
        [LOGIN]: { status: 200, body },
        [ME]: { status: 200, body: BRUNO },
      });
      const result = await client.login('bruno.costa@demo.korvel.test', ' s3nha ');
      expect(result).toEqual({ requires2fa: false, token, user: BRUNO });
      expect(localStorage.getItem('korvel.token')).toBe(token);
      expect(client.meId).toBe('7');
      expect(sentRequests(fetchMock)[0].body).toEqual({
        username: 'bruno.costa@demo.korvel.test',
        password: ' s3nha ',
      });
      expect(sentRequests(fetchMock)[1].headers.Authorization).toBe(`Bearer ${token}`);
    },
  );

  it.each([
    ['no token at all', { success: true, data: {} }, 'Servidor não retornou token de sessão.'],
    [
      '2FA without temp token',
      { requires_2fa: true },
      'Servidor não retornou o token temporário de 2FA.',
    ],
  ])('fails when the answer has %s', async (_c, body, message) => {
    fakeService({ [LOGIN]: { status: 200, body } });
    await expect(client.login('a@b.c', 'x')).rejects.toThrow(message);
    expect(localStorage.getItem('korvel.token')).toBeNull();
  });

  it('accepts a second factor only with data.access_token', async () => {
    fakeService({
      'POST /api/membership/auth/2fa/login': { status: 200, body: { access_token: 'top' } },
    });
    await expect(client.verify2fa('tmp', '123456')).rejects.toThrow(
      'Código inválido ou servidor não retornou a sessão.',
    );
  });

  it('hands back the temporary token when a second factor is required', async () => {
    fakeService({ [LOGIN]: { status: 200, body: { requires_2fa: true, temp_token: 'tmp' } } });
    expect(await client.login('a@b.c', 'x')).toEqual({ requires2fa: true, tempToken: 'tmp' });
  });
});

describe('client.requestLoginCode', () => {
  const REQUEST_CODE = 'POST /api/membership/auth/request-code';

  it.each([
    [
      'an empty answer',
      {},
      undefined,
      { needsChannelSelection: false, email: 'ana', channel: 'email', maskedTarget: '' },
    ],
    [
      'an empty answer to a chosen channel',
      {},
      'sms',
      { needsChannelSelection: false, email: 'ana', channel: 'sms', maskedTarget: '' },
    ],
    [
      'a full answer',
      { email: 'ana@l.com', channel: 'whatsapp', maskedTarget: '+55 •• 9999' },
      'sms',
      {
        needsChannelSelection: false,
        email: 'ana@l.com',
        channel: 'whatsapp',
        maskedTarget: '+55 •• 9999',
      },
    ],
    [
      'a channel question without options',
      { needsChannelSelection: true },
      undefined,
      { needsChannelSelection: true, email: 'ana', options: [] },
    ],
  ] as const)('reads %s', async (_label, body, channel, expected) => {
    const fetchMock = fakeService({ [REQUEST_CODE]: { status: 200, body } });
    expect(await client.requestLoginCode('ana', channel)).toEqual(expected);
    expect(sentRequests(fetchMock)[0].body).toEqual(
      channel ? { identifier: 'ana', channel } : { identifier: 'ana' },
    );
  });

  it('verifies a code like a sign-in, second factor included', async () => {
    fakeService({
      'POST /api/membership/auth/verify-code': {
        status: 200,
        body: { requires_2fa: true, temp_token: 't' },
      },
    });
    expect(await client.verifyLoginCode('ana@l.com', '123456')).toEqual({
      requires2fa: true,
      tempToken: 't',
    });
  });
});

describe('live events through the facade', () => {
  it('hands a presence to the listeners until they stop listening', () => {
    const received = vi.fn();
    const stop = client.onPresence(received);
    facadeHandlers.onPresence({ userId: '7', status: 'dnd' });
    stop();
    facadeHandlers.onPresence({ userId: '7', status: 'available' });
    expect(received.mock.calls).toEqual([[{ userId: '7', status: 'dnd' }]]);
  });

  it('hands a message to the listeners with its conversation id', () => {
    const received = vi.fn();
    const stop = client.onMessage(received);
    const message = { id: 'm1', channelId: 'c1', authorId: '7', text: 'oi', ts: 1 };
    facadeHandlers.onMessage(message);
    stop();
    expect(received).toHaveBeenCalledWith('c1', message);
  });
});
