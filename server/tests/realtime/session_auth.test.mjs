// Sign-in on the realtime channel: only a live session token connects to "/".
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { io } from 'socket.io-client';
import { once, signIn, startDemoServer } from './server_process.mjs';

let server;
let token;
before(async () => {
  server = await startDemoServer();
  token = await signIn(server.url, 'bruno.costa@demo.korvel.test');
});
after(() => server.stop());

function connect(auth, transports = ['websocket']) {
  return io(server.url, { forceNew: true, reconnection: false, transports, auth });
}

describe('session check on the realtime channel', () => {
  const refused = [
    { name: 'no payload', auth: undefined },
    { name: 'an empty token', auth: { token: '' } },
    { name: 'a token that is not text', auth: { token: 42 } },
    { name: 'an unknown token', auth: { token: 'not-a-session' } },
  ];
  for (const { name, auth } of refused) {
    it(`refuses ${name}`, async () => {
      const socket = connect(auth);
      try {
        const [error] = await once(socket, 'connect_error');
        assert.equal(error.message, 'Sessão expirada. Entre novamente.');
      } finally {
        socket.close();
      }
    });
  }

  for (const transports of [['websocket'], ['polling', 'websocket']]) {
    it(`admits a live session over ${transports.join(' then ')}`, async () => {
      const socket = connect({ token }, transports);
      try {
        await once(socket, 'connect');
        assert.ok(socket.id);
      } finally {
        socket.disconnect();
      }
    });
  }

  it('answers long-polling from an admitted origin with credentials allowed', async () => {
    const response = await fetch(`${server.url}/socket.io/?EIO=4&transport=polling`, {
      headers: { Origin: 'app://ui' },
    });
    assert.equal(response.status, 200);
    assert.equal(response.headers.get('access-control-allow-origin'), 'app://ui');
    assert.equal(response.headers.get('access-control-allow-credentials'), 'true');
    assert.match(
      await response.text(),
      /^0\{"sid":"[\w-]+","upgrades":\["websocket"\],"pingInterval":25000,/,
    );
  });
});
