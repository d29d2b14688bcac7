// The generator's ceiling: a server that does next to nothing per delivery. It speaks just enough Engine.IO
// and Socket.IO over WebSocket for socket.io-client (open, CONNECT, EVENT), admits every socket, announces
// each person's first and last socket to every socket ("korvel:presence"), and answers "korvel:typing" by
// writing one pre-framed message to each other subscriber of that conversation. What the generator measures
// against it is the most it can observe on this machine.
// Usage: node echo_server.mjs POPULATION.json
import { createServer } from 'node:http';
import { Sender, WebSocketServer } from 'ws';
import { everyone, loadPopulation } from './population.mjs';

const population = loadPopulation(process.argv[2]);
const usersByToken = new Map(everyone(population).map((user) => [user.token, user]));
const rooms = new Map(); // conversation id → Set of WebSocket
const admitted = new Set(); // every admitted WebSocket
const openSockets = new Map(); // user id → number of sockets
// Heartbeats are irrelevant to what is measured, so they are pushed past the end of any run.
const OPEN = `0${JSON.stringify({ sid: 'echo', upgrades: [], pingInterval: 3_600_000, pingTimeout: 3_600_000, maxPayload: 1_000_000 })}`;

function frameOnce(text) {
  return Sender.frame(Buffer.from(text), {
    readOnly: false,
    mask: false,
    rsv1: false,
    opcode: 1,
    fin: true,
  });
}

function announce(user, status) {
  const payload = { userId: user.id, status, statusText: '' };
  const frame = frameOnce(`42${JSON.stringify(['korvel:presence', payload])}`);
  for (const peer of admitted) peer._sender.sendFrame(frame);
}

function onEvent(ws, [name, conversationId]) {
  if (name === 'korvel:subscribe') {
    if (!rooms.has(conversationId)) rooms.set(conversationId, new Set());
    rooms.get(conversationId).add(ws);
  } else if (name === 'korvel:typing') {
    const payload = { channelId: conversationId, userId: ws.user?.id, name: ws.user?.name };
    const frame = frameOnce(`42${JSON.stringify(['korvel:typing', payload])}`);
    for (const peer of rooms.get(conversationId) ?? []) {
      if (peer !== ws) peer._sender.sendFrame(frame);
    }
  }
}

const http = createServer();
const wss = new WebSocketServer({ server: http, path: '/socket.io/', perMessageDeflate: false });
let nextSid = 0;
wss.on('connection', (ws) => {
  ws.send(OPEN);
  ws.on('message', (data) => {
    const text = data.toString();
    if (text.startsWith('40')) {
      ws.user = usersByToken.get(JSON.parse(text.slice(2) || '{}').token);
      ws.send(`40${JSON.stringify({ sid: `s${nextSid++}` })}`);
      admitted.add(ws);
      if (!ws.user) return;
      const open = (openSockets.get(ws.user.id) ?? 0) + 1;
      openSockets.set(ws.user.id, open);
      if (open === 1) announce(ws.user, 'available');
    } else if (text.startsWith('42')) {
      onEvent(ws, JSON.parse(text.slice(2)));
    }
  });
  ws.on('close', () => {
    for (const members of rooms.values()) members.delete(ws);
    admitted.delete(ws);
    if (!ws.user) return;
    const left = openSockets.get(ws.user.id) - 1;
    if (left > 0) return openSockets.set(ws.user.id, left);
    openSockets.delete(ws.user.id);
    announce(ws.user, 'offline');
  });
});

http.listen(0, '127.0.0.1', () => {
  const { port } = http.address();
  console.log(`echo-server listening on http://127.0.0.1:${port}`);
});
process.on('SIGTERM', () => process.exit(0));
