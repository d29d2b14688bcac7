// Sign-in on the realtime channel: only a live session token connects to "/".
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { io } from 'socket.io-client';
import WebSocket from 'ws';
import { DEMO_PASSWORD, once, signIn, startDemoServer, startServer } from './server_process.mjs';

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

  const origins = [
    { origin: 'http://evil.example', admitted: false },
    { origin: 'null', admitted: false },
    { origin: 'app://ui', admitted: true },
    { origin: 'own', admitted: true },
    { origin: undefined, admitted: true },
  ];
  for (const { origin, admitted } of origins) {
    const label = origin ?? 'no origin';
    it(`${admitted ? 'admits' : 'refuses'} ${label} on long-polling and on a WebSocket`, async () => {
      const headers = {};
      if (origin) headers.Origin = origin === 'own' ? server.url : origin;
      const polling = await fetch(`${server.url}/socket.io/?EIO=4&transport=polling`, { headers });
      assert.equal(polling.status, admitted ? 200 : 403);
      if (!admitted) assert.equal((await polling.json()).error, 'Origem não permitida.');

      const ws = new WebSocket(
        `${server.url.replace('http', 'ws')}/socket.io/?EIO=4&transport=websocket`,
        {
          headers,
        },
      );
      const outcome = await new Promise((resolve) => {
        ws.once('open', () => resolve('open'));
        ws.once('unexpected-response', (_request, response) => resolve(response.statusCode));
        ws.once('error', () => resolve('error'));
      });
      ws.terminate();
      assert.equal(outcome, admitted ? 'open' : 403);
    });
  }
});

describe('sockets and the sessions behind them', () => {
  it('disconnects a socket from the server side when its session expires', async () => {
    const short = await startServer([
      ...['--seed', 'demo', '--demo-password', DEMO_PASSWORD, '--session-ttl', '2'],
    ]);
    try {
      const shortToken = await signIn(short.url, 'bruno.costa@demo.korvel.test');
      const socket = io(short.url, {
        forceNew: true,
        reconnection: false,
        transports: ['websocket'],
        auth: { token: shortToken },
      });
      await once(socket, 'connect');
      const [reason] = await once(socket, 'disconnect');
      assert.equal(reason, 'io server disconnect');

      const again = io(short.url, {
        forceNew: true,
        reconnection: false,
        transports: ['websocket'],
        auth: { token: shortToken },
      });
      const [error] = await once(again, 'connect_error');
      assert.equal(error.message, 'Sessão expirada. Entre novamente.');
      again.close();
    } finally {
      await short.stop();
    }
  });

  it('holds one person to a limited number of open sockets', async () => {
    const limited = await startServer([
      ...['--seed', 'demo', '--demo-password', DEMO_PASSWORD, '--max-sockets-per-person', '2'],
    ]);
    const sockets = [];
    const open = (auth) => {
      const socket = io(limited.url, {
        forceNew: true,
        reconnection: false,
        transports: ['websocket'],
        auth,
      });
      sockets.push(socket);
      return socket;
    };
    try {
      const brunoToken = await signIn(limited.url, 'bruno.costa@demo.korvel.test');
      const first = open({ token: brunoToken });
      const second = open({ token: brunoToken });
      await Promise.all([once(first, 'connect'), once(second, 'connect')]);

      const third = open({ token: brunoToken });
      const [error] = await once(third, 'connect_error');
      assert.equal(error.message, 'Muitas conexões abertas para esta conta.');

      // Another person is not held to Bruno's count, and a closed socket frees its place.
      const other = open({ token: await signIn(limited.url, 'camila.ferreira@demo.korvel.test') });
      await once(other, 'connect');
      first.disconnect();
      await new Promise((resolve) => setTimeout(resolve, 200));
      const fourth = open({ token: brunoToken });
      await once(fourth, 'connect');
    } finally {
      for (const socket of sockets) socket.close();
      await limited.stop();
    }
  });
});
