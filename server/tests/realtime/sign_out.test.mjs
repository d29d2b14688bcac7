// Signing out and ending sessions from the profile: the ended session's sockets close at once, the others stay.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { io } from 'socket.io-client';
import { once, signIn, startDemoServer } from './server_process.mjs';

const BRUNO = 'bruno.costa@demo.korvel.test';

let server;
before(async () => {
  server = await startDemoServer();
});
after(() => server.stop());

function socketOf(token) {
  return io(server.url, {
    forceNew: true,
    reconnection: false,
    transports: ['websocket'],
    auth: { token },
  });
}

async function connected(token) {
  const socket = socketOf(token);
  await once(socket, 'connect');
  return socket;
}

function post(path, token) {
  return fetch(`${server.url}${path}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
    body: '{}',
  });
}

async function meStatus(token) {
  const response = await fetch(`${server.url}/api/korvel/me`, {
    headers: { Authorization: `Bearer ${token}` },
  });
  return response.status;
}

describe('ending sessions', () => {
  it('signing out closes every socket of that session and no other', async () => {
    const leaving = await signIn(server.url, BRUNO);
    const staying = await signIn(server.url, BRUNO);
    const sockets = [await connected(leaving), await connected(leaving)];
    const other = await connected(staying);
    try {
      const closed = sockets.map((socket) => once(socket, 'disconnect'));
      const answer = await post('/api/membership/auth/logout', leaving);
      assert.equal(answer.status, 200);
      for (const [reason] of await Promise.all(closed))
        assert.equal(reason, 'io server disconnect');
      assert.equal(await meStatus(leaving), 401);

      assert.equal(other.connected, true);
      assert.equal(await meStatus(staying), 200);
      const again = socketOf(leaving);
      const [error] = await once(again, 'connect_error');
      assert.equal(error.message, 'Sessão expirada. Entre novamente.');
      again.close();
    } finally {
      for (const socket of [...sockets, other]) socket.close();
    }
  });

  it('ending all other sessions closes their sockets and keeps the caller connected', async () => {
    const kept = await signIn(server.url, BRUNO);
    const ended = await signIn(server.url, BRUNO);
    const keptSocket = await connected(kept);
    const endedSocket = await connected(ended);
    try {
      const closed = once(endedSocket, 'disconnect');
      const answer = await post('/api/membership/auth/sessions/end-others', kept);
      assert.equal(answer.status, 200);
      const [reason] = await closed;
      assert.equal(reason, 'io server disconnect');
      assert.equal(await meStatus(ended), 401);
      assert.equal(await meStatus(kept), 200);
      assert.equal(keptSocket.connected, true);
    } finally {
      keptSocket.close();
      endedSocket.close();
    }
  });
});
