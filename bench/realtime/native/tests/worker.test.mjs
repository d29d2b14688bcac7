// The native worker driven as run.mjs drives it, against a scripted server: what each socket is sent decides
// whether it connects, fails, is dropped, and what it records. Usage: node --test tests/ with
// KORVEL_LOAD_WORKER naming the built binary.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { test } from 'node:test';
import { WebSocketServer } from 'ws';
import { nowMs } from '../../clock.mjs';
import { startNativeWorkers } from '../../generator.mjs';

const binary = process.env.KORVEL_LOAD_WORKER;
const OPEN =
  '0{"sid":"t","upgrades":[],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000000}';

// token → what the server does once the socket has sent its CONNECT.
const scripts = {
  // connects, subscribes, gets typing signals among junk, a ping, and presence announcements
  good: (ws) => {
    ws.send('40{"sid":"a"}');
    ws.send('2');
    for (const junk of [
      '',
      '4',
      '42',
      '42[',
      '42["korvel:typing"',
      '42["korvel:typing",{"channelId":',
      '9x',
    ])
      ws.send(junk);
    ws.send(Buffer.from([0, 1, 2]), { binary: true });
    ws.send('42["korvel:typing",{"channelId":"1","userId":"1"}]');
    ws.send('42["korvel:typing",{"userId":1,"channelId":2}]');
    ws.send('42["korvel:typing",{"channelId":"3"}]'); // not a conversation of this socket
    // 5 announcements, of which the 2nd and the 5th repeat the socket's last one of the same person
    for (const [userId, status, statusText] of [
      ['9', 'available', ''],
      ['9', 'available', ''],
      ['9', 'available', 'em aula'],
      ['8', 'available', ''],
      ['9', 'available', 'em aula'],
    ]) {
      ws.send(`42${JSON.stringify(['korvel:presence', { userId, status, statusText }])}`);
    }
  },
  refused: (ws) => ws.send('44{"message":"Sessão expirada. Entre novamente."}'),
  dropped: (ws) => {
    ws.send('40{"sid":"b"}');
    setTimeout(() => ws.close(), 100);
  },
  silent: () => {},
  oversized: (ws) => ws.send(`42["x","${'a'.repeat(2_000_000)}"]`),
};

function scriptedServer() {
  const received = [];
  const http = createServer();
  const wss = new WebSocketServer({ server: http, path: '/socket.io/' });
  wss.on('connection', (ws) => {
    ws.send(OPEN);
    ws.on('message', (data) => {
      const text = data.toString();
      received.push(text);
      if (text.startsWith('40')) scripts[JSON.parse(text.slice(2)).token]?.(ws);
    });
  });
  return new Promise((resolve) => {
    http.listen(0, '127.0.0.1', () =>
      resolve({
        url: `http://127.0.0.1:${http.address().port}`,
        received,
        stop: () => {
          for (const ws of wss.clients) ws.terminate();
          http.close();
        },
      }),
    );
  });
}

test(
  'the worker connects, records and counts as the Node worker does',
  { timeout: 60_000 },
  async () => {
    const server = await scriptedServer();
    const [worker] = startNativeWorkers(binary, 2);
    try {
      const users = [
        { token: 'good', conversations: ['1', '2'] },
        { token: 'good', conversations: ['1'] },
        { token: 'refused', conversations: ['1'] },
        { token: 'dropped', conversations: ['1'] },
        { token: 'oversized', conversations: ['1'] },
      ];
      const before = nowMs();
      const connected = await worker.request('connect', { url: server.url, users });
      assert.ok(connected.started >= before && connected.connectedAt >= connected.started);
      assert.ok(connected.connectedAt <= nowMs(), 'stamped on the driver’s clock');
      assert.equal(connected.failed, 2); // refused, and oversized (its frame is over the limit before CONNECT)

      const crowd = await worker.request('await', {
        conversationId: '1',
        count: 1,
        deadlineMs: nowMs() + 2000,
      });
      assert.deepEqual(
        {
          sockets: crowd.sockets,
          complete: crowd.complete,
          deliveries: crowd.deliveries,
          dropped: crowd.dropped,
        },
        { sockets: 5, complete: 2, deliveries: 2, dropped: 1 },
      );
      assert.equal(crowd.lastFirstAt, null);
      const room = await worker.request('await', {
        conversationId: '2',
        count: 1,
        deadlineMs: nowMs() + 1000,
      });
      assert.equal(room.complete, 1);
      assert.equal(room.lastFirstAt, room.firstAt);
      // each of the two sockets hears for itself: the other's hearing does not make a repeat
      assert.deepEqual(await worker.request('presence'), { received: 10, duplicates: 4 });
      assert.ok(server.received.includes('3'), 'the ping was answered');
      assert.ok(server.received.includes('42["korvel:subscribe","2"]'));

      const late = await worker.request('latencies', {
        conversationId: '1',
        sendTimes: [crowd.firstAt - 1, crowd.firstAt],
      });
      assert.equal(late.latencies.length, 2);
      assert.equal(late.missing, 3 * 2 + 2);
      assert.ok(late.latencies.every((ms) => ms >= 0 && ms < 60_000));

      await worker.request('reset');
      const cleared = await worker.request('await', {
        conversationId: '1',
        count: 1,
        deadlineMs: nowMs(),
      });
      assert.equal(cleared.deliveries, 0);
      assert.equal(cleared.firstAt, null);
      const { user, system } = await worker.request('cpu');
      assert.ok(user + system > 0);
      await assert.rejects(worker.request('nonsense'), /unknown command/);
      await assert.rejects(worker.request('await', { conversationId: '1' }), /malformed arguments/);
      assert.deepEqual(await worker.request('close'), {});
      await assert.rejects(worker.request('presence'), /exited with 0/);
    } finally {
      server.stop();
    }
  },
);

test(
  'a socket the server never answers fails at the connect time-out, bounded',
  { timeout: 60_000 },
  async () => {
    const server = await scriptedServer();
    const [worker] = startNativeWorkers(binary, 1);
    try {
      const started = nowMs();
      const result = await worker.request('connect', {
        url: server.url,
        users: [{ token: 'silent', conversations: ['1'] }],
      });
      assert.equal(result.failed, 1);
      assert.ok(nowMs() - started < 25_000);
      await worker.request('close');
    } finally {
      server.stop();
    }
  },
);
