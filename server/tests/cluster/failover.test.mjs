// Two nodes behind the balancer; one is killed without a goodbye while clients on both are connected and
// messages are being sent. The clients come back on the other node, hear what is published after, and no
// acknowledged message is lost or stored twice.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { io } from 'socket.io-client';
import { DEMO_PASSWORD, startCluster } from './cluster.mjs';

const LEASE_MS = 1500;
const PEOPLE = ['bruno.costa', 'juliana.souza', 'camila.ferreira', 'lucas.oliveira'];
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let cluster;
const people = [];

async function call(person, method, path, body) {
  const response = await fetch(`${cluster.url}${path}`, {
    method,
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${person.token}` },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  assert.ok(response.ok, `${method} ${path}: ${response.status} ${text}`);
  return JSON.parse(text);
}

async function until(condition, what, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  while (!(await condition())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await pause(50);
  }
}

before(async () => {
  cluster = await startCluster({ lease: LEASE_MS });
  for (const local of PEOPLE) {
    const response = await fetch(`${cluster.url}/api/membership/auth/login`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ username: `${local}@demo.korvel.test`, password: DEMO_PASSWORD }),
    });
    assert.equal(response.status, 200);
    const { data } = await response.json();
    people.push({ token: data.access_token, id: String(data.user.id), name: data.user.name });
  }
});

after(async () => {
  await cluster?.stop();
});

test("a meeting room's call windows meet on one node, whichever node each reached first", async () => {
  const [host] = people;
  const windows = [];
  try {
    for (const key of ['agenda-901', 'agenda-902', 'agenda-903', 'agenda-904']) {
      const { codigo } = await call(host, 'POST', '/api/korvel/meet/room', {
        key,
        title: 'Ensaio',
      });
      // As a call window connects: to the meeting namespace, naming its room, signed in. Both windows are
      // the host's, who opened the room (the one person an agenda room admits).
      const open = () => {
        const socket = io(`${cluster.url}/meet`, {
          forceNew: true,
          reconnection: false,
          query: { room: codigo },
          auth: { token: host.token },
        });
        windows.push(socket);
        return socket;
      };
      const first = open();
      await until(() => first.connected, 'the first window', 5_000);
      await first.timeout(5_000).emitWithAck('join', { codigo });
      const second = open();
      const joined = new Promise((resolve) => first.once('peer-joined', resolve));
      await until(() => second.connected, 'the second window', 5_000);
      const answer = await second.timeout(5_000).emitWithAck('join', { codigo });
      assert.deepEqual(answer.peers, [{ socketId: first.id, nome: host.name }], key);
      assert.deepEqual(await joined, { socketId: second.id, nome: host.name }, key);
      assert.equal(first.io.engine.id.split('.')[0], second.io.engine.id.split('.')[0], key);
    }
  } finally {
    for (const socket of windows) socket.close();
  }
});

test('the clients of a killed node carry on on the other node and nothing acknowledged is lost', async () => {
  // Through the balancer with the client's own transports (long-polling first, then the upgrade), which
  // only works when a session's requests reach the node that holds it.
  const sockets = [];
  for (const person of people) {
    for (let i = 0; i < 2; i++) {
      const socket = io(cluster.url, {
        forceNew: true,
        auth: { token: person.token },
        reconnectionDelay: 200,
        reconnectionDelayMax: 1000,
      });
      socket.texts = [];
      socket.on('korvel:message', (message) => socket.texts.push(message.text));
      sockets.push(socket);
    }
  }
  const node = (socket) => socket.io.engine?.id?.split('.')[0];
  try {
    await until(() => sockets.every((s) => s.connected), 'every client to connect', 10_000);
    const onB = sockets.filter((s) => node(s) === 'b');
    assert.ok(onB.length > 0 && onB.length < sockets.length, 'clients on both nodes');

    const [sender] = people;
    const channels = await call(sender, 'GET', '/api/korvel/channels');
    const room = channels.find((c) => c.name === 'geral').id;

    // A stream of sends through the balancer while node b goes.
    const acknowledged = [];
    let sending = true;
    const stream = (async () => {
      for (let i = 0; sending; i++) {
        try {
          const response = await fetch(`${cluster.url}/api/korvel/channels/${room}/messages`, {
            method: 'POST',
            headers: {
              'Content-Type': 'application/json',
              Authorization: `Bearer ${sender.token}`,
            },
            body: JSON.stringify({ text: `envio ${i}` }),
          });
          if (response.ok) acknowledged.push((await response.json()).id);
        } catch {
          // refused while the balancer still counts the dead node: not acknowledged
        }
        await pause(20);
      }
    })();
    await until(() => acknowledged.length >= 3, 'sends before the kill', 5_000);
    await cluster.nodes.b.stop('SIGKILL');
    const beforeKill = acknowledged.length;
    await until(
      () => sockets.every((s) => s.connected && node(s) === 'a'),
      'every client back on node a',
      15_000,
    );
    // The stream runs on until sends after the failover are acknowledged too.
    await until(() => acknowledged.length >= beforeKill + 5, 'sends after the kill', 10_000);
    sending = false;
    await stream;

    const last = await call(sender, 'POST', `/api/korvel/channels/${room}/messages`, {
      text: 'depois da queda',
    });
    await until(
      () => sockets.every((s) => s.texts.includes('depois da queda')),
      'every client to hear the message sent after the reconnection',
      5_000,
    );

    // Every acknowledged send is in the history, once.
    const stored = new Map();
    let before = String(BigInt(last.id) + 1n);
    for (;;) {
      const page = await call(
        sender,
        'GET',
        `/api/korvel/channels/${room}/messages?limit=100&before=${before}`,
      );
      if (page.length === 0) break;
      for (const message of page) stored.set(message.id, (stored.get(message.id) ?? 0) + 1);
      before = page[0].id;
      if (acknowledged.every((id) => stored.has(id))) break;
    }
    for (const id of acknowledged) assert.equal(stored.get(id), 1, `message ${id}`);

    // The dead node's people are shown again once its lease runs out: connected on node a, they stay on.
    await pause(LEASE_MS * 2);
    for (const person of people) {
      const user = await call(sender, 'GET', `/api/korvel/users/${person.id}`);
      assert.notEqual(user.presence, 'offline', `presence of ${person.id}`);
    }
  } finally {
    for (const socket of sockets) socket.close();
  }
});
