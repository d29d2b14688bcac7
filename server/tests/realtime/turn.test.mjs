// The TURN credentials a call window receives, checked by a real TURN server configured with the service's
// shared secret: they relay media until they expire, and nothing else does.
import assert from 'node:assert/strict';
import { createHmac, randomBytes } from 'node:crypto';
import { after, before, describe, it } from 'node:test';
import { io } from 'socket.io-client';
import { DEMO_PASSWORD, once, signIn, startServer } from './server_process.mjs';
import { startTurn } from './turn_process.mjs';

const SECRET = randomBytes(24).toString('base64');
const TTL_SECONDS = 600;

let turn;
let server;
let iceServers;

before(async () => {
  turn = await startTurn(SECRET);
  server = await startServer([
    ...['--seed', 'demo', '--demo-password', DEMO_PASSWORD],
    ...['--turn-url', turn.url, '--turn-secret', SECRET, '--turn-ttl', String(TTL_SECONDS)],
  ]);
  const token = await signIn(server.url, 'bruno.costa@demo.korvel.test');
  const post = async (path, body) => {
    const response = await fetch(`${server.url}${path}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
      body: JSON.stringify(body),
    });
    assert.ok(response.ok, `${path}: ${response.status}`);
    return response.json();
  };
  const notes = await post('/api/korvel/channels/dm', { userId: await myId(token) });
  const room = await post('/api/korvel/meet/room', { key: `call-${notes.id}`, title: 'Chamada' });
  const socket = io(room.base, {
    forceNew: true,
    reconnection: false,
    transports: ['websocket'],
    auth: { token },
  });
  await once(socket, 'connect');
  const answer = await socket.timeout(20000).emitWithAck('join', { codigo: room.codigo });
  socket.disconnect();
  iceServers = answer.iceServers;
});
after(async () => {
  await server?.stop();
  await turn?.stop();
});

async function myId(token) {
  const response = await fetch(`${server.url}/api/korvel/me`, {
    headers: { Authorization: `Bearer ${token}` },
  });
  return (await response.json()).id;
}

const sign = (username) => createHmac('sha1', SECRET).update(username).digest('base64');

describe('TURN credentials', () => {
  it('are handed to a call window, signed with the shared secret, valid for the lifetime', () => {
    const entry = iceServers.find((server) => server.urls.some((url) => url.startsWith('turn:')));
    assert.ok(entry, JSON.stringify(iceServers));
    assert.deepEqual(entry.urls, [turn.url]);
    const expiry = Number(entry.username.split(':')[0]);
    const now = Math.floor(Date.now() / 1000);
    assert.ok(expiry > now + TTL_SECONDS - 120 && expiry <= now + TTL_SECONDS, entry.username);
    assert.equal(entry.credential, sign(entry.username));
  });

  it('relay through the TURN server; a wrong or expired credential does not', async () => {
    const { username, credential } = iceServers.find((server) => server.username);
    assert.equal(await turn.relays(username, credential), true, 'the handed-out credential relays');
    assert.equal(
      await turn.relays(username, sign(`${username}x`)),
      false,
      'a credential for another name',
    );
    const expired = `${Math.floor(Date.now() / 1000) - 5}:${username.split(':')[1]}`;
    assert.equal(
      await turn.relays(expired, sign(expired)),
      false,
      'a well-signed but expired credential',
    );
  });
});
