// Meeting rooms over HTTP and the meeting signaling namespace with the real client, as a call window uses
// them: websocket only, signed in with the session token, the room code plus the right to be there.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { io } from 'socket.io-client';
import { DEMO_PASSWORD, once, startServer } from './server_process.mjs';

const TURN_SECRET = 'meet-test-turn-secret';
const STUN = 'stun:stun.example.test:3478';
const TURN = 'turn:turn.example.test:3478';
// Long enough for a relay that was wrongly let through to arrive.
const QUIET_MS = 300;

let folder;
let server;
let bruno;
let ana;
// Signed-in people: token, id and the name their account shows.
const people = {};
const open = new Set();

before(async () => {
  folder = mkdtempSync(join(tmpdir(), 'korvel-meet-'));
  server = await startServer(
    [
      ...['--seed', 'demo', '--demo-password', DEMO_PASSWORD],
      ...[
        '--stun-url',
        STUN,
        '--turn-url',
        TURN,
        '--turn-secret',
        TURN_SECRET,
        '--turn-ttl',
        '600',
      ],
    ],
    { database: join(folder, 'korvel.db') },
  );
  for (const [person, email] of Object.entries({
    bruno: 'bruno.costa@demo.korvel.test',
    ana: 'admin@demo.korvel.test',
    camila: 'camila.ferreira@demo.korvel.test',
    lucas: 'lucas.oliveira@demo.korvel.test',
    juliana: 'juliana.souza@demo.korvel.test',
  })) {
    const response = await fetch(`${server.url}/api/membership/auth/login`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ username: email, password: DEMO_PASSWORD }),
    });
    const { data } = await response.json();
    people[person] = { token: data.access_token, id: data.user.id, name: data.user.name };
  }
  bruno = people.bruno.token;
  ana = people.ana.token;
});
after(async () => {
  for (const socket of open) socket.disconnect();
  await server.stop();
  rmSync(folder, { recursive: true, force: true });
});

// Conversations of the demo organisation that `email` is, or is not, a member of.
function conversationsOf(email, member) {
  const statement = `SELECT c.id FROM conversations c WHERE ${member ? '' : 'NOT'} EXISTS (
       SELECT 1 FROM conversation_members m JOIN users u ON u.id = m.user_id
       WHERE m.conversation_id = c.id AND u.email = '${email}') ORDER BY c.id`;
  const output = execFileSync(
    'sqlite3',
    ['-json', '-cmd', '.timeout 3000', join(folder, 'korvel.db'), statement],
    {
      encoding: 'utf8',
    },
  );
  return (output.trim() ? JSON.parse(output) : []).map(({ id }) => String(id));
}

async function meetRoom(token, body) {
  const headers = { 'Content-Type': 'application/json' };
  if (token) headers.Authorization = `Bearer ${token}`;
  const response = await fetch(`${server.url}/api/korvel/meet/room`, {
    method: 'POST',
    headers,
    body: JSON.stringify(body),
  });
  return { status: response.status, body: await response.json() };
}

async function call(token, path, body) {
  const response = await fetch(`${server.url}${path}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
    body: JSON.stringify(body ?? {}),
  });
  const text = await response.text();
  assert.ok(response.ok, `${path}: ${response.status} ${text}`);
  return text ? JSON.parse(text) : null;
}

// A group of Bruno's with these people, and the code of its call room.
async function callWith(...members) {
  const { id } = await call(bruno, '/api/korvel/channels/group', {
    name: 'Chamada',
    memberIds: members.map((person) => people[person].id),
  });
  const room = await meetRoom(bruno, { key: `call-${id}`, title: 'Chamada' });
  assert.equal(room.status, 200);
  return { conversation: id, codigo: room.body.codigo };
}

function socketOf(base, person) {
  const socket = io(base, {
    forceNew: true,
    reconnection: false,
    transports: ['websocket'],
    auth: person ? { token: people[person].token } : {},
  });
  open.add(socket);
  return socket;
}

async function connect(base, person) {
  const socket = socketOf(base, person);
  await once(socket, 'connect');
  return socket;
}

// The call window says who it is; the service shows the account's name whatever it says.
async function joinRoom(socket, codigo, person) {
  const nome = person ? people[person].name : undefined;
  return socket.timeout(20000).emitWithAck('join', { codigo, nome });
}

const peer = (socket, person) => ({ socketId: socket.id, nome: people[person].name });

function nothingArrives(socket, event) {
  return new Promise((resolve, reject) => {
    const fail = (payload) => reject(new Error(`unexpected ${event}: ${JSON.stringify(payload)}`));
    socket.once(event, fail);
    setTimeout(() => {
      socket.off(event, fail);
      resolve();
    }, QUIET_MS);
  });
}

const byId = (a, b) => a.socketId.localeCompare(b.socketId);

describe('meeting rooms', () => {
  it('gives every caller of one key the same room, and another key another room', async () => {
    const first = await meetRoom(bruno, { key: 'agenda-301', title: 'Ensaio da colação' });
    assert.equal(first.status, 200);
    assert.match(first.body.codigo, /^[a-z0-9]{4}(-[a-z0-9]{4}){3}$/);
    assert.equal(first.body.base, `${server.url}/meet`);

    const again = await meetRoom(ana, { key: 'agenda-301', title: 'Outro título' });
    assert.deepEqual(again, first);
    const other = await meetRoom(bruno, { key: 'meeting-301', title: 'Reunião' });
    assert.equal(other.status, 200);
    assert.notEqual(other.body.codigo, first.body.codigo);
  });

  it("hands out a call's room to the members of its conversation only", async () => {
    const brunos = conversationsOf('bruno.costa@demo.korvel.test', true);
    const [shared] = conversationsOf('admin@demo.korvel.test', true).filter((id) =>
      brunos.includes(id),
    );
    assert.ok(shared, 'the demo organisation has a conversation of Ana and Bruno');
    const key = `call-${shared}`;
    const first = await meetRoom(bruno, { key, title: 'Chamada' });
    assert.equal(first.status, 200);
    assert.deepEqual(await meetRoom(ana, { key, title: 'Chamada' }), first);

    const [notBrunos] = conversationsOf('bruno.costa@demo.korvel.test', false);
    assert.ok(notBrunos, 'the demo organisation has a conversation without Bruno');
    assert.equal((await meetRoom(bruno, { key: `call-${notBrunos}` })).status, 403);
  });

  const refused = [
    { name: 'without a session', token: null, body: { key: 'agenda-1' }, status: 401 },
    { name: 'a key of no known kind', body: { key: 'lobby-1' }, status: 400 },
    { name: 'a prefix without an id', body: { key: 'agenda-' }, status: 400 },
    { name: 'a key that is not text', body: { key: 12 }, status: 400 },
    { name: 'a key with path characters', body: { key: 'agenda-1/../2' }, status: 400 },
    {
      name: 'a call in a conversation that does not exist',
      body: { key: 'call-999999' },
      status: 403,
    },
    { name: 'a call whose id is not a number', body: { key: 'call-abc' }, status: 403 },
  ];
  for (const { name, token, body, status } of refused) {
    it(`refuses ${name}`, async () => {
      const answer = await meetRoom(token === null ? null : bruno, body);
      assert.equal(answer.status, status);
      assert.equal(typeof answer.body.error, 'string');
      assert.ok(answer.body.error.length > 0);
    });
  }
});

describe('meeting signaling', () => {
  let base;
  let codigo;
  before(async () => {
    base = (await meetRoom(bruno, { key: 'agenda-400', title: 'Chamada' })).body.base;
    ({ codigo } = await callWith('ana', 'camila', 'lucas'));
  });

  it('refuses a connection without a live session', async () => {
    for (const auth of [{}, { token: 'forged-token' }, { token: 12 }]) {
      const socket = io(base, {
        forceNew: true,
        reconnection: false,
        transports: ['websocket'],
        auth,
      });
      open.add(socket);
      const [error] = await once(socket, 'connect_error');
      assert.equal(error.message, 'Sessão expirada. Entre novamente.', JSON.stringify(auth));
      socket.disconnect();
    }
  });

  it('refuses a join to a room that was never issued, or without a code', async () => {
    const socket = await connect(base, 'bruno');
    for (const payload of [
      { codigo: 'aaaa-bbbb-cccc-dddd' },
      { codigo: 'not a code' },
      { nome: people.bruno.name },
      'agenda-400',
    ]) {
      const answer = await socket.timeout(20000).emitWithAck('join', payload);
      assert.equal(typeof answer.error, 'string', JSON.stringify(payload));
      assert.equal(answer.peers, undefined);
    }
    socket.disconnect();
  });

  it('admits members of the call only, by their own name, and hands TURN credentials to them only', async () => {
    const { codigo: agenda } = (await meetRoom(bruno, { key: 'agenda-404', title: 'Só o Bruno' }))
      .body;
    // Ana asks for the same agenda room and gets its code, which still does not let her in.
    assert.equal((await meetRoom(ana, { key: 'agenda-404' })).body.codigo, agenda);
    const juliana = await connect(base, 'juliana');
    const anaSocket = await connect(base, 'ana');
    const refusals = [
      ['someone outside the conversation', juliana, codigo, 'juliana'],
      ['an agenda room someone else opened', anaSocket, agenda, 'ana'],
    ];
    for (const [name, socket, room, person] of refusals) {
      const answer = await joinRoom(socket, room, person);
      assert.equal(answer.error, 'Você não foi convidado para esta sala.', name);
      assert.equal(answer.iceServers, undefined, name);
    }
    const wrongName = await anaSocket
      .timeout(20000)
      .emitWithAck('join', { codigo, nome: people.bruno.name });
    assert.equal(wrongName.error, 'O nome informado não é o desta conta.');
    assert.equal(wrongName.iceServers, undefined);

    const brunoSocket = await connect(base, 'bruno');
    assert.ok((await joinRoom(brunoSocket, agenda, 'bruno')).iceServers, 'the one who opened it');
    const seen = once(brunoSocket, 'peer-joined');
    await joinRoom(brunoSocket, codigo, 'bruno');
    const admitted = await anaSocket.timeout(20000).emitWithAck('join', { codigo });
    assert.deepEqual(admitted.peers, [peer(brunoSocket, 'bruno')]);
    assert.equal(admitted.iceServers.length, 2);
    assert.deepEqual((await seen)[0], peer(anaSocket, 'ana'));
    for (const socket of [juliana, anaSocket, brunoSocket]) socket.disconnect();
  });

  it('lets a removed member go at once, and the code it knew opens nothing', async () => {
    const { conversation, codigo: room } = await callWith('camila', 'lucas');
    const lucas = await connect(base, 'lucas');
    const camila = await connect(base, 'camila');
    await joinRoom(lucas, room, 'lucas');
    await joinRoom(camila, room, 'camila');
    const lucasGoes = once(lucas, 'disconnect');
    const camilaSeesIt = once(camila, 'peer-left');
    const lucasId = lucas.id;
    await call(bruno, `/api/korvel/channels/${conversation}/members/${people.lucas.id}/remove`);
    await lucasGoes;
    assert.deepEqual((await camilaSeesIt)[0], { socketId: lucasId });
    assert.ok(camila.connected, 'the members who stay keep their call');

    const again = await connect(base, 'lucas');
    assert.equal((await joinRoom(again, room, 'lucas')).error, 'Sala de reunião não encontrada.');
    const rotated = await meetRoom(bruno, { key: `call-${conversation}` });
    assert.notEqual(rotated.body.codigo, room);
    assert.equal((await meetRoom(people.lucas.token, { key: `call-${conversation}` })).status, 403);
    const refused = await joinRoom(again, rotated.body.codigo, 'lucas');
    assert.equal(refused.error, 'Você não foi convidado para esta sala.');
    assert.equal(refused.iceServers, undefined);
    for (const socket of [again, camila]) socket.disconnect();
  });

  it('joins three sockets, relays signals and flags inside the room, and tells who left', async () => {
    const a = await connect(base, 'ana');
    const b = await connect(base, 'bruno');
    const c = await connect(base, 'camila');
    const elsewhere = await connect(base, 'juliana');
    const otherRoom = (
      await meetRoom(people.juliana.token, {
        key: 'agenda-401',
        title: 'Outra',
      })
    ).body.codigo;
    assert.deepEqual((await joinRoom(elsewhere, otherRoom, 'juliana')).peers, []);

    const ackA = await joinRoom(a, codigo, 'ana');
    assert.deepEqual(ackA.peers, []);
    assert.equal(ackA.error, undefined);
    assert.deepEqual(ackA.iceServers[0], { urls: [STUN] });
    assert.deepEqual(ackA.iceServers[1].urls, [TURN]);
    const [expiry, user] = ackA.iceServers[1].username.split(':');
    const now = Math.floor(Date.now() / 1000);
    assert.ok(Math.abs(Number(expiry) - (now + 600)) <= 5, `expiry ${expiry}`);
    assert.equal(user, a.id);
    assert.match(ackA.iceServers[1].credential, /^[A-Za-z0-9+/]{27}=$/);

    const aSeesB = once(a, 'peer-joined');
    const ackB = await joinRoom(b, codigo, 'bruno');
    assert.deepEqual(ackB.peers, [peer(a, 'ana')]);
    assert.deepEqual((await aSeesB)[0], peer(b, 'bruno'));

    const seenByA = once(a, 'peer-joined');
    const seenByB = once(b, 'peer-joined');
    const ackC = await joinRoom(c, codigo, 'camila');
    assert.deepEqual(ackC.peers.sort(byId), [peer(a, 'ana'), peer(b, 'bruno')].sort(byId));
    for (const seen of [seenByA, seenByB]) {
      assert.deepEqual((await seen)[0], peer(c, 'camila'));
    }
    assert.deepEqual(
      (await joinRoom(c, codigo, 'camila')).peers.length,
      2,
      'a second join changes nothing',
    );
    await nothingArrives(a, 'peer-joined');

    const offer = { type: 'offer', sdp: 'v=0\r\n' };
    const bGetsSignal = once(b, 'signal');
    const cQuiet = nothingArrives(c, 'signal');
    const outsiderQuiet = nothingArrives(elsewhere, 'signal');
    a.emit('signal', { to: b.id, data: offer });
    a.emit('signal', { to: elsewhere.id, data: offer });
    assert.deepEqual((await bGetsSignal)[0], { from: a.id, data: offer });
    await Promise.all([cQuiet, outsiderQuiet]);

    const media = { audio: false, video: true, screenSharing: true };
    const mediaAtB = once(b, 'media-state');
    const mediaAtC = once(c, 'media-state');
    const aHearsNothing = nothingArrives(a, 'media-state');
    a.emit('media-state', media);
    for (const seen of [mediaAtB, mediaAtC])
      assert.deepEqual((await seen)[0], { socketId: a.id, ...media });
    await aHearsNothing;

    const handAtA = once(a, 'participant-state');
    const handAtC = once(c, 'participant-state');
    b.emit('participant-state', { handRaised: true });
    b.emit('participant-state', { handRaised: 'yes' });
    for (const seen of [handAtA, handAtC]) {
      assert.deepEqual((await seen)[0], { socketId: b.id, handRaised: true });
    }
    await nothingArrives(a, 'participant-state');

    // A late joiner learns the flags announced before it came.
    const late = socketOf(base, 'lucas');
    const lateMedia = once(late, 'media-state');
    const lateHand = once(late, 'participant-state');
    await once(late, 'connect');
    await joinRoom(late, codigo, 'lucas');
    assert.deepEqual((await lateMedia)[0], { socketId: a.id, ...media });
    assert.deepEqual((await lateHand)[0], { socketId: b.id, handRaised: true });

    const leftAtA = once(a, 'peer-left');
    const leftAtB = once(b, 'peer-left');
    const outsiderNoLeave = nothingArrives(elsewhere, 'peer-left');
    const cId = c.id;
    c.disconnect();
    for (const left of [leftAtA, leftAtB]) assert.deepEqual((await left)[0], { socketId: cId });
    await outsiderNoLeave;

    const bGetsNothing = nothingArrives(b, 'signal');
    a.emit('signal', { to: cId, data: offer });
    await bGetsNothing;
    for (const socket of [a, b, late, elsewhere]) socket.disconnect();
  });

  it('keeps a socket in one room: of two joins sent at once, the later one wins', async () => {
    const other = (await meetRoom(bruno, { key: 'agenda-402', title: 'Outra sala' })).body.codigo;
    const mover = await connect(base, 'bruno');
    const [first, second] = await Promise.all([
      joinRoom(mover, codigo, 'bruno'),
      joinRoom(mover, other, 'bruno'),
    ]);
    // The first is answered either way: superseded, or taken and then left for the second.
    assert.ok(first.error || first.iceServers, JSON.stringify(first));
    assert.ok(second.iceServers, 'the second join takes effect');

    // Newcomers see it in the second room only, and only that room hears its flags.
    const inFirst = await connect(base, 'ana');
    const inSecond = await connect(base, 'bruno');
    assert.deepEqual((await joinRoom(inFirst, codigo, 'ana')).peers, []);
    assert.deepEqual((await joinRoom(inSecond, other, 'bruno')).peers, [peer(mover, 'bruno')]);
    const firstHearsNothing = nothingArrives(inFirst, 'media-state');
    const secondHears = once(inSecond, 'media-state');
    mover.emit('media-state', {
      audio: true,
      video: false,
      screenSharing: false,
    });
    assert.equal((await secondHears)[0].socketId, mover.id);
    await firstHearsNothing;
    for (const socket of [mover, inFirst, inSecond]) socket.disconnect();
  });

  it('leaves no trace of a socket that disconnects while its join is on the way', async () => {
    const room = (await meetRoom(bruno, { key: 'agenda-403', title: 'Sala' })).body.codigo;
    for (let i = 0; i < 5; i += 1) {
      const quitter = await connect(base, 'bruno');
      quitter.emit('join', { codigo: room });
      quitter.disconnect();
    }
    await new Promise((resolve) => setTimeout(resolve, QUIET_MS));
    const newcomer = await connect(base, 'bruno');
    assert.deepEqual((await joinRoom(newcomer, room, 'bruno')).peers, []);
    newcomer.disconnect();
  });
});

describe('call history', () => {
  // The main channel of a signed-in window, where rings and their answers travel.
  const windowOf = (person) => connect(server.url, person);

  async function callsOf(person) {
    const response = await fetch(`${server.url}/api/korvel/calls`, {
      headers: { Authorization: `Bearer ${people[person].token}` },
    });
    assert.equal(response.status, 200);
    return response.json();
  }

  // The caller's calls as listed once `settled` holds for the newest one: what a signal writes lands after
  // its relay arrives, and a room's visits are written in the background.
  async function newestCall(person, settled) {
    const started = Date.now();
    for (;;) {
      const [newest] = await callsOf(person);
      if (newest && settled(newest)) return newest;
      assert.ok(
        Date.now() - started < 20000,
        `no settled call for ${person}: ${JSON.stringify(newest)}`,
      );
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }

  it('records a group call as each person took part: answered, let ring, and how long it lasted', async () => {
    const { conversation, codigo } = await callWith('juliana', 'camila');
    const [brunoWindow, julianaWindow, camilaWindow] = await Promise.all(
      ['bruno', 'juliana', 'camila'].map(windowOf),
    );
    const rung = once(julianaWindow, 'korvel:call:ring');
    brunoWindow.emit('korvel:call:ring', {
      channelId: conversation,
      toUserIds: [people.juliana.id, people.camila.id],
      type: 'video',
      codigo,
      base: `${server.url}/meet`,
    });
    await rung;
    const accepted = once(brunoWindow, 'korvel:call:accepted');
    julianaWindow.emit('korvel:call:accept', {
      channelId: conversation,
      toUserId: people.bruno.id,
    });
    await accepted;

    const brunoCall = await connect(`${server.url}/meet`, 'bruno');
    const julianaCall = await connect(`${server.url}/meet`, 'juliana');
    assert.ok((await joinRoom(brunoCall, codigo, 'bruno')).iceServers);
    assert.ok((await joinRoom(julianaCall, codigo, 'juliana')).iceServers);
    // A call that lasts: durations are whole seconds.
    await new Promise((resolve) => setTimeout(resolve, 1500));

    const toldOfMiss = once(camilaWindow, 'korvel:activity');
    const cancelled = once(camilaWindow, 'korvel:call:cancelled');
    brunoWindow.emit('korvel:call:cancel', {
      channelId: conversation,
      toUserIds: [people.camila.id],
    });
    await cancelled;
    const [activity] = await toldOfMiss;
    assert.equal(activity.kind, 'missed_call');
    assert.equal(activity.channelId, conversation);
    assert.equal(activity.summary, `Chamada de vídeo perdida de ${people.bruno.name}.`);
    julianaCall.disconnect();
    brunoCall.disconnect();

    const outgoing = await newestCall('bruno', (call) => call.durationSec >= 1);
    assert.equal(outgoing.direction, 'outgoing');
    assert.equal(outgoing.type, 'video');
    assert.deepEqual(
      [...outgoing.withUserIds].sort(),
      [people.juliana.id, people.camila.id].sort(),
    );
    assert.ok(outgoing.durationSec < 60, `${outgoing.durationSec} s`);

    const incoming = await newestCall('juliana', (call) => call.direction === 'incoming');
    assert.equal(incoming.id, outgoing.id);
    assert.equal(incoming.withUserIds[0], people.bruno.id, 'the caller represents the call');
    assert.equal(incoming.durationSec, outgoing.durationSec);

    const missed = await newestCall('camila', (call) => call.id === outgoing.id);
    assert.equal(missed.direction, 'missed');
    assert.equal(missed.durationSec, 0);
    for (const socket of [brunoWindow, julianaWindow, camilaWindow]) socket.disconnect();
  });

  it('records a declined call for both, and nothing for someone who was not called', async () => {
    const { conversation, codigo } = await callWith('lucas');
    const [brunoWindow, lucasWindow] = await Promise.all(['bruno', 'lucas'].map(windowOf));
    const rung = once(lucasWindow, 'korvel:call:ring');
    brunoWindow.emit('korvel:call:ring', {
      channelId: conversation,
      toUserIds: [people.lucas.id],
      type: 'audio',
      codigo,
      base: `${server.url}/meet`,
    });
    await rung;
    const declined = once(brunoWindow, 'korvel:call:declined');
    lucasWindow.emit('korvel:call:decline', { channelId: conversation, toUserId: people.bruno.id });
    await declined;

    const lucasSide = await newestCall('lucas', (call) => call.type === 'audio');
    assert.deepEqual(
      {
        direction: lucasSide.direction,
        durationSec: lucasSide.durationSec,
        with: lucasSide.withUserIds,
      },
      { direction: 'missed', durationSec: 0, with: [people.bruno.id] },
    );
    const brunoSide = await newestCall('bruno', (call) => call.id === lucasSide.id);
    assert.equal(brunoSide.direction, 'outgoing');
    assert.equal(brunoSide.durationSec, 0);
    assert.ok(!(await callsOf('ana')).some((call) => call.id === lucasSide.id));
    for (const socket of [brunoWindow, lucasWindow]) socket.disconnect();
  });
});

describe('meeting chat', () => {
  async function meetChannel(person, body) {
    const response = await fetch(`${server.url}/api/korvel/meet/channel`, {
      method: 'POST',
      headers: {
        'Content-Type': 'application/json',
        Authorization: `Bearer ${people[person].token}`,
      },
      body: JSON.stringify(body),
    });
    return { status: response.status, body: await response.json() };
  }

  it("gives a meeting's room one group chat that whoever it lets in joins", async () => {
    const { codigo } = (await meetRoom(bruno, { key: 'agenda-500', title: 'Pauta da semana' }))
      .body;
    const window = await connect(server.url, 'bruno');
    const told = once(window, 'korvel:channels');
    const first = await meetChannel('bruno', { codigo, title: 'Pauta da semana' });
    assert.equal(first.status, 200, JSON.stringify(first.body));
    await told;
    const again = await meetChannel('bruno', { codigo, title: 'Outro título' });
    assert.equal(again.body.id, first.body.id, 'one chat per room');

    const response = await fetch(`${server.url}/api/korvel/channels`, {
      headers: { Authorization: `Bearer ${bruno}` },
    });
    const chat = (await response.json()).find((channel) => channel.id === first.body.id);
    assert.equal(chat.type, 'group');
    assert.equal(chat.name, 'Pauta da semana');
    await call(bruno, `/api/korvel/channels/${first.body.id}/messages`, { text: 'Começando.' });

    assert.equal(
      (await meetChannel('ana', { codigo, title: 'x' })).status,
      403,
      'the room does not let her in',
    );
    window.disconnect();
  });

  it("chats in a call's own conversation, for its members only, and refuses unknown rooms", async () => {
    const { conversation, codigo } = await callWith('juliana');
    assert.deepEqual(await meetChannel('juliana', { codigo, title: 'Chamada' }), {
      status: 200,
      body: { id: conversation },
    });
    assert.equal((await meetChannel('lucas', { codigo, title: 'Chamada' })).status, 403);
    assert.equal(
      (await meetChannel('bruno', { codigo: 'abcd-efgh-ijkm-npqr', title: 'x' })).status,
      404,
    );
    assert.equal((await meetChannel('bruno', { codigo: '../x', title: 'x' })).status, 400);
    assert.equal((await meetChannel('bruno', { title: 'x' })).status, 400);
  });
});
