// The same realtime work as korvel-server's "/" namespace, on the npm socket.io server: a session token
// admits the socket, a person's first socket and last one are announced to everyone ("korvel:presence"),
// "korvel:subscribe" joins a conversation's room for its members only, and "korvel:typing" goes to the room's
// other sockets. Usage: node reference_server.mjs POPULATION.json
import { createServer } from 'node:http';
import { Server } from 'socket.io';
import { everyone, loadPopulation } from './population.mjs';

const population = loadPopulation(process.argv[2]);
const usersByToken = new Map(everyone(population).map((user) => [user.token, user]));
const membersByConversation = new Map(
  Object.entries(population.conversations).map(([id, members]) => [id, new Set(members)]),
);

const refusal = { message: 'Sessão expirada. Entre novamente.' };
const roomOf = (conversationId) => `conv:${conversationId}`;
const isMember = (conversationId, userId) =>
  typeof conversationId === 'string' &&
  (membersByConversation.get(conversationId)?.has(userId) ?? false);

const http = createServer();
const io = new Server(http, {
  serveClient: false,
  cors: { origin: 'app://ui', credentials: true },
});

io.use((socket, next) => {
  const user = usersByToken.get(socket.handshake.auth?.token);
  if (!user) return next(Object.assign(new Error(refusal.message), { data: refusal }));
  socket.data.user = user;
  next();
});

const openSockets = new Map(); // user id → number of sockets
const announce = (user, status) =>
  io.emit('korvel:presence', { userId: user.id, status, statusText: '' });

io.on('connection', (socket) => {
  const { user } = socket.data;
  socket.join(`user:${user.id}`);
  const open = (openSockets.get(user.id) ?? 0) + 1;
  openSockets.set(user.id, open);
  if (open === 1) announce(user, 'available');
  socket.on('disconnect', () => {
    const left = openSockets.get(user.id) - 1;
    if (left > 0) return openSockets.set(user.id, left);
    openSockets.delete(user.id);
    announce(user, 'offline');
  });
  socket.on('korvel:subscribe', (conversationId) => {
    if (isMember(conversationId, user.id)) socket.join(roomOf(conversationId));
  });
  socket.on('korvel:typing', (conversationId) => {
    if (!isMember(conversationId, user.id)) return;
    socket
      .to(roomOf(conversationId))
      .emit('korvel:typing', { channelId: conversationId, userId: user.id, name: user.name });
  });
});

http.listen(0, '127.0.0.1', () => {
  const { port } = http.address();
  console.log(`reference-server listening on http://127.0.0.1:${port}`);
});
process.on('SIGTERM', () => process.exit(0));
