// A password reset ends every session of the account: its open sockets are closed at once, and everyone sees
// a chosen presence as it changes.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { io } from 'socket.io-client';
import { DEMO_PASSWORD, once, resetToken, signIn, startServer } from './server_process.mjs';

const BRUNO = 'bruno.costa@demo.korvel.test';
const CAMILA = 'camila.ferreira@demo.korvel.test';

let server;
let outbox;
before(async () => {
  outbox = mkdtempSync(join(tmpdir(), 'korvel-outbox-'));
  server = await startServer([
    '--seed',
    'demo',
    '--demo-password',
    DEMO_PASSWORD,
    '--outbox-dir',
    outbox,
  ]);
});
after(async () => {
  await server.stop();
  rmSync(outbox, { recursive: true, force: true });
});

function connect(token) {
  return io(server.url, {
    forceNew: true,
    reconnection: false,
    transports: ['websocket'],
    auth: { token },
  });
}

function post(path, body, token) {
  const headers = { 'Content-Type': 'application/json' };
  if (token) headers.Authorization = `Bearer ${token}`;
  return fetch(`${server.url}${path}`, { method: 'POST', headers, body: JSON.stringify(body) });
}

describe('password reset', () => {
  it('closes every open socket of the account at once and refuses its old token', async () => {
    // Every sign-in first: a socket may connect while a later sign-in is still hashing its password, before
    // anyone listens for its "connect".
    const token = await signIn(server.url, BRUNO);
    const bystanderToken = await signIn(server.url, CAMILA);
    const sockets = [connect(token), connect(token)];
    const bystander = connect(bystanderToken);
    try {
      await Promise.all([...sockets, bystander].map((socket) => once(socket, 'connect')));
      assert.equal(
        (await post('/api/membership/auth/forgot-password', { email: BRUNO })).status,
        200,
      );
      const link = await resetToken(outbox, BRUNO);
      const closed = sockets.map((socket) =>
        once(socket, 'disconnect').then(([reason]) => ({ reason, at: Date.now() })),
      );
      const reset = await post('/api/membership/auth/reset-password', {
        token: link,
        password: 'uma-senha-nova-longa',
        confirmation: 'uma-senha-nova-longa',
      });
      const answered = Date.now();
      assert.equal(reset.status, 200);
      // The sessions were deleted, not expired: only the reset itself can close these sockets, and it does so
      // before it answers.
      for (const { reason, at } of await Promise.all(closed)) {
        assert.equal(reason, 'io server disconnect');
        assert.ok(at - answered < 500, `closed ${at - answered} ms after the answer`);
      }
      assert.ok(bystander.connected, 'another account keeps its socket');

      const me = await fetch(`${server.url}/api/korvel/me`, {
        headers: { Authorization: `Bearer ${token}` },
      });
      assert.equal(me.status, 401);
      const again = connect(token);
      const [error] = await once(again, 'connect_error');
      assert.equal(error.message, 'Sessão expirada. Entre novamente.');
      again.close();
    } finally {
      for (const socket of [...sockets, bystander]) socket.close();
    }
  });
});

describe('chosen presence', () => {
  it('reaches everyone, the chooser included, with the status line', async () => {
    const chooser = await signIn(server.url, CAMILA);
    const otherToken = await signIn(server.url, 'diego.martins@demo.korvel.test');
    const own = connect(chooser);
    const other = connect(otherToken);
    try {
      await Promise.all([once(own, 'connect'), once(other, 'connect')]);
      const camilaId = (
        await (
          await fetch(`${server.url}/api/korvel/me`, {
            headers: { Authorization: `Bearer ${chooser}` },
          })
        ).json()
      ).id;
      const busy = (socket) =>
        new Promise((resolve) =>
          socket.on('korvel:presence', (event) => {
            if (event.userId === camilaId && event.status === 'busy') resolve(event);
          }),
        );
      const seen = [busy(own), busy(other)];
      const answer = await post(
        '/api/korvel/presence',
        { status: 'busy', statusText: 'Em reunião' },
        chooser,
      );
      assert.equal(answer.status, 204);
      for (const event of await Promise.all(seen)) {
        assert.deepEqual(event, { userId: camilaId, status: 'busy', statusText: 'Em reunião' });
      }
    } finally {
      own.close();
      other.close();
    }
  });
});
