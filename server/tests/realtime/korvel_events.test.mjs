// Korvel's events on "/" with the real client, signed in as demo people: conversation rooms, the typing
// signal, the call relays and presence.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { io } from 'socket.io-client';
import { DEMO_PASSWORD, once, signIn, startServer } from './server_process.mjs';

const NOT_A_MEMBER = { error: 'Conversa não encontrada.' };
// Long enough for a relay that was wrongly let through to arrive.
const QUIET_MS = 300;

let folder;
let database;
let server;
const ids = {}; // first name → user id
const conversations = {}; // "geral", "financeiro", "bruno+juliana" … → conversation id
const tokens = {};
const lastNames = {
  bruno: 'costa',
  juliana: 'souza',
  camila: 'ferreira',
  lucas: 'oliveira',
  mariana: 'lopes',
  tatiane: 'rocha',
};
const open = new Set();

// The test reads the database the service writes, to learn the seeded ids and to set a chosen presence.
function sql(statement) {
  const output = execFileSync('sqlite3', ['-json', '-cmd', '.timeout 3000', database, statement], {
    encoding: 'utf8',
  });
  return output.trim() ? JSON.parse(output) : [];
}

before(async () => {
  folder = mkdtempSync(join(tmpdir(), 'korvel-events-'));
  database = join(folder, 'korvel.db');
  server = await startServer(['--seed', 'demo', '--demo-password', DEMO_PASSWORD], { database });
  for (const { id, first_name: first } of sql('SELECT id, first_name FROM users')) {
    ids[first.toLowerCase()] = String(id);
  }
  const rows = sql(
    `SELECT c.id, c.name, group_concat(u.first_name, '+') AS members FROM conversations c
       JOIN conversation_members m ON m.conversation_id = c.id JOIN users u ON u.id = m.user_id
       GROUP BY c.id`,
  );
  for (const { id, name, members } of rows) {
    conversations[name || members.toLowerCase().split('+').sort().join('+')] = String(id);
  }
  for (const person of ['bruno', 'juliana', 'camila', 'lucas', 'mariana', 'tatiane']) {
    tokens[person] = await signIn(server.url, `${person}.${lastNames[person]}@demo.korvel.test`);
  }
});
after(async () => {
  for (const socket of open) socket.disconnect();
  await server.stop();
  rmSync(folder, { recursive: true, force: true });
});

// A socket of `person` that records every event it receives.
async function connect(person, options = {}) {
  const socket = io(server.url, {
    forceNew: true,
    reconnection: false,
    transports: ['websocket'],
    auth: { token: tokens[person] },
    ...options,
  });
  socket.received = [];
  socket.onAny((event, ...args) => socket.received.push({ event, args }));
  open.add(socket);
  await once(socket, 'connect');
  return socket;
}

function close(socket) {
  socket.disconnect();
  open.delete(socket);
}

async function subscribe(socket, conversation) {
  return socket.timeout(20000).emitWithAck('korvel:subscribe', conversation);
}

function eventually(socket, event, matches = () => true, timeout = 20000) {
  return new Promise((resolve, reject) => {
    const found = () => socket.received.find((e) => e.event === event && matches(e.args[0]));
    const started = Date.now();
    const poll = setInterval(() => {
      const hit = found();
      if (hit || Date.now() - started > timeout) {
        clearInterval(poll);
        if (hit) resolve(hit.args[0]);
        else reject(new Error(`no ${event} within ${timeout} ms`));
      }
    }, 20);
  });
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const dm = (a, b) => conversations[[a, b].sort().join('+')];

function received(socket, event) {
  return socket.received.filter((e) => e.event === event).map((e) => e.args[0]);
}

describe('conversation rooms', () => {
  it('lets a member subscribe and refuses anyone else, and any malformed id', async () => {
    const bruno = await connect('bruno');
    try {
      assert.deepEqual(await subscribe(bruno, conversations.geral), { ok: true });
      assert.deepEqual(await subscribe(bruno, conversations.financeiro), NOT_A_MEMBER);
      for (const bad of ['999999', '0', '', 42, { id: conversations.geral }, null]) {
        assert.deepEqual(await subscribe(bruno, bad), NOT_A_MEMBER, JSON.stringify(bad));
      }
      // Without an acknowledgement a refusal is silent, and the connection stays.
      bruno.emit('korvel:subscribe', conversations.financeiro);
      bruno.emit('korvel:subscribe');
      assert.deepEqual(await subscribe(bruno, conversations.atendimento), { ok: true });
      assert.ok(bruno.connected);
    } finally {
      close(bruno);
    }
  });

  it("joins a member's conversations at connect, without any subscription", async () => {
    const [bruno, juliana] = [await connect('bruno'), await connect('juliana')];
    try {
      const conversation = dm('bruno', 'juliana');
      const typed = setInterval(() => bruno.emit('korvel:typing', conversation), 100);
      try {
        await eventually(juliana, 'korvel:typing', (p) => p.channelId === conversation);
      } finally {
        clearInterval(typed);
      }
    } finally {
      close(bruno);
      close(juliana);
    }
  });

  it('relays typing to the other members only', async () => {
    const [bruno, juliana, camila, mariana] = [
      await connect('bruno'),
      await connect('juliana'),
      await connect('camila'),
      await connect('mariana'),
    ];
    try {
      const conversation = dm('bruno', 'juliana');
      await subscribe(juliana, conversation);
      await subscribe(bruno, conversation);
      // A non-member's typing in the conversation goes nowhere.
      camila.emit('korvel:typing', conversation);
      mariana.emit('korvel:typing', conversations.financeiro);
      bruno.emit('korvel:typing', conversation);
      assert.deepEqual(await eventually(juliana, 'korvel:typing'), {
        channelId: conversation,
        userId: ids.bruno,
        name: 'Bruno Costa',
      });
      await pause(QUIET_MS);
      assert.equal(received(juliana, 'korvel:typing').length, 1);
      assert.deepEqual(received(bruno, 'korvel:typing'), [], 'not back to the sender');
      assert.deepEqual(received(camila, 'korvel:typing'), [], 'not to a non-member');
    } finally {
      for (const socket of [bruno, juliana, camila, mariana]) close(socket);
    }
  });
});

describe('call relays', () => {
  const ring = (conversation, to) => ({
    channelId: conversation,
    toUserIds: to,
    type: 'video',
    codigo: 'k3v9-x2ab-7qpz-m4n8',
    base: `${server.url}/meet`,
  });
  const cases = [
    {
      name: 'a ring from the caller',
      from: 'bruno',
      to: 'juliana',
      emit: 'korvel:call:ring',
      payload: (c) => ring(c, [ids.juliana]),
      event: 'korvel:call:ring',
      expected: (c) => ({
        channelId: c,
        type: 'video',
        codigo: 'k3v9-x2ab-7qpz-m4n8',
        base: `${server.url}/meet`,
        fromUserId: ids.bruno,
        fromName: 'Bruno Costa',
      }),
    },
    {
      name: "the caller's cancel",
      from: 'bruno',
      to: 'juliana',
      emit: 'korvel:call:cancel',
      payload: (c) => ({ channelId: c, toUserIds: [ids.juliana] }),
      event: 'korvel:call:cancelled',
      expected: (c) => ({ channelId: c }),
    },
    {
      name: "the callee's decline",
      from: 'juliana',
      to: 'bruno',
      emit: 'korvel:call:decline',
      payload: (c) => ({ channelId: c, toUserId: ids.bruno }),
      event: 'korvel:call:declined',
      expected: (c) => ({ channelId: c }),
    },
    {
      name: "the callee's accept",
      from: 'juliana',
      to: 'bruno',
      emit: 'korvel:call:accept',
      payload: (c) => ({ channelId: c, toUserId: ids.bruno }),
      event: 'korvel:call:accepted',
      expected: (c) => ({ channelId: c }),
    },
  ];
  for (const { name, from, to, emit, payload, event, expected } of cases) {
    it(`relays ${name} to every socket of the named member`, async () => {
      const sender = await connect(from);
      const targets = [await connect(to), await connect(to)];
      try {
        const conversation = dm('bruno', 'juliana');
        sender.emit(emit, payload(conversation));
        for (const target of targets) {
          assert.deepEqual(await eventually(target, event), expected(conversation));
        }
        assert.deepEqual(received(sender, event), []);
      } finally {
        for (const socket of [sender, ...targets]) close(socket);
      }
    });
  }

  it('drops relays unless the sender and every target belong to the conversation', async () => {
    const [bruno, juliana, camila] = [
      await connect('bruno'),
      await connect('juliana'),
      await connect('camila'),
    ];
    try {
      const theirs = dm('bruno', 'juliana');
      camila.emit('korvel:call:ring', ring(theirs, [ids.juliana])); // the sender is not a member
      bruno.emit('korvel:call:ring', ring(theirs, [ids.juliana, ids.camila])); // one target is not
      juliana.emit('korvel:call:accept', { channelId: theirs, toUserId: ids.camila });
      bruno.emit('korvel:call:ring', { ...ring(theirs, [ids.juliana]), type: 'hologram' });
      bruno.emit('korvel:call:cancel', 'not an object');
      // A ring may only point at this service's own meeting rooms.
      const port = new URL(server.url).port;
      for (const base of [
        'http://evil.example/meet',
        `http://10.9.8.7:${port}/meet`,
        `${server.url}/elsewhere`,
        `https://127.0.0.1:${port}/meet`,
      ]) {
        bruno.emit('korvel:call:ring', { ...ring(theirs, [ids.juliana]), base });
      }
      bruno.emit('korvel:call:ring', { ...ring(theirs, [ids.juliana]), codigo: 'sala-k3v9-x2' });
      // A proper ring sent after the refused ones is the only thing that arrives.
      bruno.emit('korvel:call:ring', {
        ...ring(theirs, [ids.juliana]),
        codigo: 'depo-isab-cdef-1234',
      });
      assert.equal((await eventually(juliana, 'korvel:call:ring')).codigo, 'depo-isab-cdef-1234');
      await pause(QUIET_MS);
      assert.equal(received(juliana, 'korvel:call:ring').length, 1);
      assert.deepEqual(
        camila.received.filter((e) => e.event.startsWith('korvel:call')),
        [],
      );
    } finally {
      for (const socket of [bruno, juliana, camila]) close(socket);
    }
  });
});

describe('presence', () => {
  const presenceOf = (socket, person) =>
    received(socket, 'korvel:presence').filter((p) => p.userId === ids[person]);

  it("follows a person's first connection and last disconnection", async () => {
    const bruno = await connect('bruno');
    try {
      const first = await connect('lucas');
      assert.deepEqual(await eventually(bruno, 'korvel:presence', (p) => p.userId === ids.lucas), {
        userId: ids.lucas,
        status: 'available',
        statusText: '',
      });
      const second = await connect('lucas');
      close(first);
      await pause(QUIET_MS);
      assert.equal(
        presenceOf(bruno, 'lucas').length,
        1,
        'neither the second socket nor the first leaving',
      );
      close(second);
      await eventually(
        bruno,
        'korvel:presence',
        (p) => p.userId === ids.lucas && p.status === 'offline',
      );
      assert.equal(
        sql(`SELECT presence FROM users WHERE id = ${ids.lucas}`)[0].presence,
        'offline',
      );
    } finally {
      close(bruno);
    }
  });

  it('shows the presence the person chose when coming online', async () => {
    sql(
      `UPDATE users SET chosen_presence = 'busy', status_text = 'Em colação' WHERE id = ${ids.tatiane}`,
    );
    const bruno = await connect('bruno');
    try {
      const tatiane = await connect('tatiane');
      assert.deepEqual(
        await eventually(bruno, 'korvel:presence', (p) => p.userId === ids.tatiane),
        { userId: ids.tatiane, status: 'busy', statusText: 'Em colação' },
      );
      close(tatiane);
    } finally {
      close(bruno);
    }
  });
});

describe('presence chosen while connections come and go', () => {
  const choose = async (person, status, statusText) => {
    const response = await fetch(`${server.url}/api/korvel/presence`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${tokens[person]}` },
      body: JSON.stringify({ status, statusText }),
    });
    assert.equal(response.status, 204);
  };

  it('ends on the latest choice, for everyone and in the database', async () => {
    const bruno = await connect('bruno');
    const sockets = [];
    try {
      for (const [round, status] of ['busy', 'dnd', 'away', 'available', 'busy'].entries()) {
        // A connection opening and one closing race each choice.
        const opening = connect('mariana');
        if (round > 0) close(sockets.shift());
        await choose('mariana', status, `escolha ${round}`);
        sockets.push(await opening);
      }
      const last = { status: 'busy', statusText: 'escolha 4' };
      await eventually(
        bruno,
        'korvel:presence',
        (p) =>
          p.userId === ids.mariana && p.status === last.status && p.statusText === last.statusText,
      );
      await pause(QUIET_MS);
      const heard = received(bruno, 'korvel:presence').filter((p) => p.userId === ids.mariana);
      assert.deepEqual(heard.at(-1), { userId: ids.mariana, ...last });
      assert.deepEqual(
        sql(`SELECT presence, status_text FROM users WHERE id = ${ids.mariana}`)[0],
        { presence: 'busy', status_text: 'escolha 4' },
      );
    } finally {
      for (const socket of sockets) close(socket);
      close(bruno);
    }
  });
});

describe('reconnection', () => {
  it('replays the subscriptions on every connect, and events flow again', async () => {
    const conversation = conversations.atendimento;
    const juliana = io(server.url, {
      forceNew: true,
      transports: ['websocket'],
      auth: { token: tokens.juliana },
      reconnectionDelay: 100,
      reconnectionDelayMax: 200,
    });
    open.add(juliana);
    const firstConnect = once(juliana, 'connect');
    const acks = [];
    juliana.on('connect', () =>
      // A subscription cut short by the drop is answered on the next connect instead.
      juliana.emitWithAck('korvel:subscribe', conversation).then(
        (a) => acks.push(a),
        () => {},
      ),
    );
    juliana.received = [];
    juliana.on('korvel:typing', (payload) =>
      juliana.received.push({ event: 'korvel:typing', args: [payload] }),
    );
    const lucas = await connect('lucas');
    try {
      await firstConnect;
      while (acks.length < 1) await pause(20);
      const reconnected = once(juliana, 'connect');
      juliana.io.engine.close(); // the connection drops; the client comes back by itself
      await reconnected;
      while (acks.length < 2) await pause(20);
      assert.deepEqual(acks, [{ ok: true }, { ok: true }]);
      lucas.emit('korvel:typing', conversation);
      assert.equal((await eventually(juliana, 'korvel:typing')).userId, ids.lucas);
    } finally {
      close(juliana);
      close(lucas);
    }
  });
});
