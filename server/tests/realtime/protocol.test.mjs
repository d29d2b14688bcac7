// The engine against the real socket.io-client, in the protocol conformance mode (short heartbeats, echo).
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { io } from 'socket.io-client';
import { once, startConformanceServer } from './server_process.mjs';

let server;
before(async () => {
  server = await startConformanceServer();
});
after(() => server.stop());

function connect(path = '/', options = {}) {
  return io(server.url + path, { forceNew: true, reconnection: false, ...options });
}

describe('transports', () => {
  const cases = [
    { name: 'websocket only', transports: ['websocket'], settles: 'websocket' },
    {
      name: 'long-polling, then the upgrade',
      transports: ['polling', 'websocket'],
      settles: 'websocket',
    },
    { name: 'long-polling only', transports: ['polling'], settles: 'polling' },
  ];
  for (const { name, transports, settles } of cases) {
    it(`connects and exchanges events over ${name}`, async () => {
      const socket = connect('/', { transports, auth: { token: 'abc', nested: { b: 2, a: 1 } } });
      try {
        const [auth] = await once(socket, 'auth');
        assert.deepEqual(auth, { token: 'abc', nested: { b: 2, a: 1 } });
        socket.emit('message', 1, 'two', { three: [3] });
        assert.deepEqual(await once(socket, 'message-back'), [1, 'two', { three: [3] }]);
        // The connection settles on its transport, then lives through two heartbeats there.
        const { engine } = socket.io;
        if (engine.transport.name !== settles) await once(engine, 'upgrade');
        assert.equal(engine.transport.name, settles);
        let closed;
        const closes = new Promise((resolve) =>
          engine.once('close', (reason) => resolve((closed = reason))),
        );
        const twoPings = once(socket.io, 'ping').then(() => once(socket.io, 'ping'));
        await Promise.race([twoPings, closes]);
        assert.equal(closed, undefined, 'the connection closed before two heartbeats');
        assert.equal(engine.transport.name, settles);
        assert.ok(socket.connected);
      } finally {
        socket.disconnect();
      }
    });
  }
});

describe('Socket.IO packets', () => {
  it("acknowledges the client's events with the same arguments", async () => {
    const socket = connect('/', { transports: ['websocket'] });
    try {
      await once(socket, 'connect');
      for (const args of [['a', { b: [1, 2] }], [7, 8], [], [null, 'ç']]) {
        const replies = await new Promise((resolve) =>
          socket.emit('message-with-ack', ...args, (...got) => resolve(got)),
        );
        assert.deepEqual(replies, args);
      }
    } finally {
      socket.disconnect();
    }
  });

  it('carries binary arguments as attachments, over both transports', async () => {
    for (const transports of [['websocket'], ['polling']]) {
      const socket = connect('/', { transports });
      try {
        await once(socket, 'connect');
        socket.emit('message', Buffer.from([1, 2, 3]), { inner: Buffer.from('hé') }, 'text');
        const [first, second, third] = await once(socket, 'message-back');
        assert.deepEqual([...first], [1, 2, 3]);
        assert.equal(Buffer.from(second.inner).toString(), 'hé');
        assert.equal(third, 'text');
        const acked = await socket.timeout(20000).emitWithAck('message-with-ack', Buffer.from([9]));
        assert.deepEqual([...acked], [9]);
      } finally {
        socket.disconnect();
      }
    }
  });

  it('joins several namespaces over one connection', async () => {
    const main = connect('/', { transports: ['websocket'], forceNew: true });
    const custom = main.io.socket('/custom', { auth: { room: 'c' } });
    try {
      custom.connect();
      const [[mainAuth], [customAuth]] = await Promise.all([
        once(main, 'auth'),
        once(custom, 'auth'),
      ]);
      assert.deepEqual(mainAuth, {});
      assert.deepEqual(customAuth, { room: 'c' });
      custom.emit('message', 'only-custom');
      assert.deepEqual(await once(custom, 'message-back'), ['only-custom']);
    } finally {
      custom.disconnect();
      main.disconnect();
    }
  });

  it('refuses an unknown namespace', async () => {
    const socket = connect('/unknown', { transports: ['websocket'] });
    try {
      const [error] = await once(socket, 'connect_error');
      assert.equal(error.message, 'Invalid namespace');
    } finally {
      socket.close();
    }
  });
});

describe('connection limits', () => {
  it('closes a client that stops answering pings', async () => {
    const socket = connect('/', { transports: ['websocket'] });
    try {
      await once(socket, 'connect');
      // Silence the client: pongs are no longer written, so the server's ping timeout must fire.
      socket.io.engine.transport.send = () => {};
      const [reason] = await once(socket, 'disconnect');
      assert.equal(reason, 'transport close');
    } finally {
      socket.close();
    }
  });

  it('closes a connection whose message exceeds maxPayload', async () => {
    const socket = connect('/', { transports: ['websocket'] });
    try {
      await once(socket, 'connect');
      socket.emit('message', 'x'.repeat(1_000_100));
      const [reason] = await once(socket, 'disconnect');
      assert.equal(reason, 'transport close');
    } finally {
      socket.close();
    }
  });

  it('closes a connection that joins no namespace within a second', async () => {
    const socket = connect('/', { transports: ['websocket'], autoConnect: false });
    const engine = socket.io.engine ?? (socket.io.open(), socket.io.engine);
    const closed = new Promise((resolve) => engine.on('close', (reason) => resolve(reason)));
    const started = Date.now();
    assert.equal(await closed, 'transport close');
    assert.ok(Date.now() - started >= 900);
  });
});
