// The tasks board's events: everyone signed in hears of a task created, changed or deleted by someone else,
// and nothing of a change that was refused.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { io } from 'socket.io-client';
import { once, signIn, startDemoServer } from './server_process.mjs';

let server;
const tokens = {};
const open = new Set();

before(async () => {
  server = await startDemoServer();
  for (const person of ['bruno.costa', 'juliana.souza', 'mariana.lopes']) {
    tokens[person.split('.')[0]] = await signIn(server.url, `${person}@demo.korvel.test`);
  }
});
after(async () => {
  for (const socket of open) socket.disconnect();
  await server.stop();
});

async function connect(person) {
  const socket = io(server.url, {
    forceNew: true,
    reconnection: false,
    transports: ['websocket'],
    auth: { token: tokens[person] },
  });
  socket.received = [];
  socket.onAny((event, ...args) => socket.received.push({ event, payload: args[0] }));
  open.add(socket);
  await once(socket, 'connect');
  return socket;
}

// The first `event` whose payload matches, as soon as it arrives.
function next(socket, event, matches) {
  const seen = socket.received.find((e) => e.event === event && matches(e.payload));
  if (seen) return Promise.resolve(seen.payload);
  return new Promise((resolve) => {
    const listener = (name, payload) => {
      if (name !== event || !matches(payload)) return;
      socket.offAny(listener);
      resolve(payload);
    };
    socket.onAny(listener);
  });
}

async function call(person, path, body) {
  const response = await fetch(`${server.url}${path}`, {
    method: body === undefined ? 'GET' : 'POST',
    headers: { Authorization: `Bearer ${tokens[person]}`, 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  return { status: response.status, body: text ? JSON.parse(text) : null };
}

describe('task events', () => {
  it('tells another signed-in person of a task created, moved and deleted, and of nothing refused', async () => {
    const [juliana, mariana] = [await connect('juliana'), await connect('mariana')];
    const created = await call('bruno', '/api/korvel/tasks', { title: 'Ligar para a formanda' });
    assert.equal(created.status, 200);
    const { id } = created.body;
    const heard = await next(juliana, 'korvel:task', (task) => task.id === id);
    assert.equal(heard.title, 'Ligar para a formanda');
    assert.equal(heard.status, 'open');
    await next(mariana, 'korvel:task', (task) => task.id === id);

    // Juliana neither created it nor has it: refused, and nobody hears of it.
    const refused = await call('juliana', `/api/korvel/tasks/${id}`, { status: 'done' });
    assert.equal(refused.status, 403);
    const moved = await call('bruno', `/api/korvel/tasks/${id}`, { status: 'in_progress' });
    assert.equal(moved.status, 200);
    assert.equal(
      (await next(juliana, 'korvel:task', (task) => task.id === id && task.status !== 'open')).status,
      'in_progress',
    );

    assert.equal((await call('bruno', `/api/korvel/tasks/${id}/delete`, {})).status, 204);
    assert.deepEqual(await next(juliana, 'korvel:task-delete', (p) => p.id === id), { id });
    // Events arrive in order: anything sent for the refused change would be here by now.
    const told = juliana.received.filter((e) => e.payload?.id === id).map((e) => e.event);
    assert.deepEqual(told, ['korvel:task', 'korvel:task', 'korvel:task-delete']);
  });
});
