// The reference's realtime channel: Socket.IO with its default in-process adapter. A socket is admitted by
// its session token; "korvel:subscribe" joins it to a conversation's room, for members only.
import { Server } from 'socket.io';

export function attachRealtime(httpServer, isMember, userOfToken) {
  const io = new Server(httpServer, { serveClient: false });
  io.use(async (socket, next) => {
    const userId = await userOfToken(socket.handshake.auth?.token).catch(() => null);
    if (userId === null) return next(new Error('Sessão expirada. Entre novamente.'));
    socket.data.userId = userId;
    return next();
  });
  io.on('connection', (socket) => {
    socket.on('korvel:subscribe', async (conversationId, ack) => {
      const member = await isMember(String(conversationId), socket.data.userId).catch(() => false);
      if (member) socket.join(`conv:${conversationId}`);
      if (typeof ack === 'function')
        ack(member ? { ok: true } : { error: 'Você não participa desta conversa.' });
    });
  });
  return io;
}
