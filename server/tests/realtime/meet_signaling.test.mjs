// Meeting rooms over HTTP and the meeting signaling namespace with the real client, as a call window uses
// them: websocket only, no session, the room code as the way in.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { io } from 'socket.io-client';
import { DEMO_PASSWORD, once, signIn, startServer } from './server_process.mjs';

const TURN_SECRET = 'meet-test-turn-secret';
const STUN = 'stun:stun.example.test:3478';
const TURN = 'turn:turn.example.test:3478';
// Long enough for a relay that was wrongly let through to arrive.
const QUIET_MS = 300;

let folder;
let server;
let bruno;
let ana;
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
  bruno = await signIn(server.url, 'bruno.costa@demo.korvel.test');
  ana = await signIn(server.url, 'admin@demo.korvel.test');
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

async function connect(base) {
  const socket = io(base, { forceNew: true, reconnection: false, transports: ['websocket'] });
  open.add(socket);
  await once(socket, 'connect');
  return socket;
}

async function joinRoom(socket, codigo, nome) {
  return socket
    .timeout(5000)
    .emitWithAck('join', { codigo, nome, email: `${nome}@demo.korvel.test` });
}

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
    ({ base, codigo } = (await meetRoom(bruno, { key: 'agenda-400', title: 'Chamada' })).body);
  });

  it('connects without a session, over websocket only', async () => {
    const socket = await connect(base);
    assert.ok(socket.id);
    socket.disconnect();
  });

  it('refuses a join to a room that was never issued, or without a code', async () => {
    const socket = await connect(base);
    for (const payload of [
      { codigo: 'aaaa-bbbb-cccc-dddd', nome: 'X' },
      { codigo: 'not a code', nome: 'X' },
      { nome: 'X' },
      'agenda-400',
    ]) {
      const answer = await socket.timeout(5000).emitWithAck('join', payload);
      assert.equal(typeof answer.error, 'string', JSON.stringify(payload));
      assert.equal(answer.peers, undefined);
    }
    socket.disconnect();
  });

  it('joins three sockets, relays signals and flags inside the room, and tells who left', async () => {
    const a = await connect(base);
    const b = await connect(base);
    const c = await connect(base);
    const elsewhere = await connect(base);
    const otherRoom = (await meetRoom(bruno, { key: 'agenda-401', title: 'Outra' })).body.codigo;
    assert.deepEqual((await joinRoom(elsewhere, otherRoom, 'Fora')).peers, []);

    const ackA = await joinRoom(a, codigo, 'Ana');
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
    const ackB = await joinRoom(b, codigo, 'Bruno');
    assert.deepEqual(ackB.peers, [{ socketId: a.id, nome: 'Ana' }]);
    assert.deepEqual((await aSeesB)[0], { socketId: b.id, nome: 'Bruno' });

    const seenByA = once(a, 'peer-joined');
    const seenByB = once(b, 'peer-joined');
    const ackC = await joinRoom(c, codigo, 'Camila');
    assert.deepEqual(
      ackC.peers.sort(byId),
      [
        { socketId: a.id, nome: 'Ana' },
        { socketId: b.id, nome: 'Bruno' },
      ].sort(byId),
    );
    for (const seen of [seenByA, seenByB]) {
      assert.deepEqual((await seen)[0], { socketId: c.id, nome: 'Camila' });
    }
    assert.deepEqual(
      (await joinRoom(c, codigo, 'Camila')).peers.length,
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
    const late = io(base, { forceNew: true, reconnection: false, transports: ['websocket'] });
    open.add(late);
    const lateMedia = once(late, 'media-state');
    const lateHand = once(late, 'participant-state');
    await once(late, 'connect');
    await joinRoom(late, codigo, 'Lucas');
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
    const mover = await connect(base);
    const [first, second] = await Promise.all([
      joinRoom(mover, codigo, 'Mover'),
      joinRoom(mover, other, 'Mover'),
    ]);
    // The first is answered either way: superseded, or taken and then left for the second.
    assert.ok(first.error || first.iceServers, JSON.stringify(first));
    assert.ok(second.iceServers, 'the second join takes effect');

    // Newcomers see it in the second room only, and only that room hears its flags.
    const inFirst = await connect(base);
    const inSecond = await connect(base);
    assert.deepEqual((await joinRoom(inFirst, codigo, 'Um')).peers, []);
    assert.deepEqual((await joinRoom(inSecond, other, 'Dois')).peers, [
      { socketId: mover.id, nome: 'Mover' },
    ]);
    const firstHearsNothing = nothingArrives(inFirst, 'media-state');
    const secondHears = once(inSecond, 'media-state');
    mover.emit('media-state', { audio: true, video: false, screenSharing: false });
    assert.equal((await secondHears)[0].socketId, mover.id);
    await firstHearsNothing;
    for (const socket of [mover, inFirst, inSecond]) socket.disconnect();
  });

  it('leaves no trace of a socket that disconnects while its join is on the way', async () => {
    const room = (await meetRoom(bruno, { key: 'agenda-403', title: 'Sala' })).body.codigo;
    for (let i = 0; i < 5; i += 1) {
      const quitter = await connect(base);
      quitter.emit('join', { codigo: room, nome: `Saiu ${i}` });
      quitter.disconnect();
    }
    await new Promise((resolve) => setTimeout(resolve, QUIET_MS));
    const newcomer = await connect(base);
    assert.deepEqual((await joinRoom(newcomer, room, 'Novo')).peers, []);
    newcomer.disconnect();
  });
});
