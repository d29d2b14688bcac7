import { beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeSocket } from '../testing/fakeSocket';

const io = vi.hoisted(() => vi.fn());
vi.mock('socket.io-client', () => ({ io }));

let sockets: FakeSocket[];

beforeEach(() => {
  vi.resetModules();
  sockets = [];
  io.mockReset();
  io.mockImplementation(() => {
    const socket = new FakeSocket();
    sockets.push(socket);
    return socket;
  });
  localStorage.setItem('korvel.token', 'tok');
});

/** A fresh realtime module (its state is per window) with a socket already created. */
async function connected() {
  const realtime = await import('./realtime');
  realtime.connectRealtime();
  await vi.waitFor(() => {
    expect(sockets).toHaveLength(1);
  });
  return { realtime, socket: sockets[0] };
}

describe('connecting', () => {
  it('creates one socket for two calls, with the options of the channel', async () => {
    const realtime = await import('./realtime');
    realtime.connectRealtime();
    realtime.connectRealtime();
    await vi.waitFor(() => {
      expect(io).toHaveBeenCalledTimes(1);
    });
    realtime.connectRealtime();
    await Promise.resolve();
    expect(io).toHaveBeenCalledTimes(1);
    expect(io).toHaveBeenCalledWith(window.location.origin, {
      transports: ['websocket', 'polling'],
      auth: { token: 'tok' },
      reconnection: true,
      reconnectionDelay: 500,
      reconnectionDelayMax: 3000,
      timeout: 10000,
    });
  });

  it('sends an empty token when none is stored', async () => {
    localStorage.removeItem('korvel.token');
    await connected();
    expect(io.mock.calls[0][1]).toMatchObject({ auth: { token: '' } });
  });

  it('creates nothing without a service address', async () => {
    vi.doMock('../buildSettings', () => ({ API_BASE: '' }));
    const realtime = await import('./realtime');
    realtime.connectRealtime();
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(io).not.toHaveBeenCalled();
    vi.doUnmock('../buildSettings');
  });

  it('stays without a socket when the library fails', async () => {
    io.mockImplementation(() => {
      throw new Error('sem biblioteca');
    });
    const realtime = await import('./realtime');
    realtime.connectRealtime();
    await vi.waitFor(() => {
      expect(io).toHaveBeenCalled();
    });
    expect(() => {
      realtime.subscribeChannel('c1');
    }).not.toThrow();
  });
});

describe('subscriptions and reconnection', () => {
  it('replays every subscription on each connect and reloads only after a reconnection', async () => {
    const realtime = await import('./realtime');
    const onChannelsChanged = vi.fn();
    const onReconnected = vi.fn();
    realtime.setRealtimeHandlers({ onChannelsChanged, onReconnected });
    realtime.subscribeChannel('c1');
    realtime.connectRealtime();
    await vi.waitFor(() => {
      expect(sockets).toHaveLength(1);
    });
    const socket = sockets[0];
    socket.open();
    expect(socket.emittedNamed('korvel:subscribe')).toEqual(['c1']);
    expect(onChannelsChanged).not.toHaveBeenCalled();
    expect(onReconnected).not.toHaveBeenCalled();

    realtime.subscribeChannel('c2');
    socket.drop();
    socket.open();
    expect(socket.emittedNamed('korvel:subscribe')).toEqual(['c1', 'c2', 'c1', 'c2']);
    expect(onChannelsChanged).toHaveBeenCalledTimes(1);
    expect(onReconnected).toHaveBeenCalledTimes(1);
  });

  it('drops emits without a socket and forgets subscriptions on disconnect', async () => {
    const { realtime, socket } = await connected();
    realtime.subscribeChannel('c1');
    realtime.disconnectRealtime();
    expect(socket.disconnect).toHaveBeenCalled();
    realtime.emitTyping('c1');
    realtime.connectRealtime();
    await vi.waitFor(() => {
      expect(sockets).toHaveLength(2);
    });
    sockets[1].open();
    expect(sockets[1].emittedNamed('korvel:subscribe')).toEqual([]);
    expect(socket.emittedNamed('korvel:typing')).toEqual([]);
  });

  it.each([
    ['the window gains focus', () => window.dispatchEvent(new Event('focus'))],
    ['the system is back online', () => window.dispatchEvent(new Event('online'))],
    ['the document becomes visible', () => document.dispatchEvent(new Event('visibilitychange'))],
  ])('retries at once when %s while disconnected', async (_label, nudge) => {
    const { socket } = await connected();
    nudge();
    expect(socket.connect).toHaveBeenCalledTimes(1);
    socket.open();
    nudge();
    expect(socket.connect).toHaveBeenCalledTimes(1);
  });
});

describe('dispatch', () => {
  it('hands each fixed event to its handler, mutations with their kind', async () => {
    const { realtime, socket } = await connected();
    const onMessageMutation = vi.fn();
    const onTasksChanged = vi.fn();
    const onRing = vi.fn();
    realtime.setRealtimeHandlers({ onMessageMutation, onTasksChanged });
    realtime.setCallHandlers({ onRing });
    socket.receive('korvel:message-edit', { messageId: 'm1', text: 'novo' });
    socket.receive('korvel:message-pin', { messageId: 'm1', pinned: true });
    socket.receive('korvel:message-delete', { messageId: 'm1' });
    socket.receive('korvel:task', { id: 't' });
    socket.receive('korvel:task-delete', { id: 't' });
    socket.receive('korvel:call:ring', { channelId: 'c1', fromUserId: 'u2' });
    socket.receive('korvel:reaction', { messageId: 'm1' });
    expect(onMessageMutation.mock.calls).toEqual([
      [{ kind: 'edit', messageId: 'm1', text: 'novo' }],
      [{ kind: 'pin', messageId: 'm1', pinned: true }],
      [{ kind: 'delete', messageId: 'm1' }],
    ]);
    expect(onTasksChanged).toHaveBeenCalledTimes(2);
    expect(onRing).toHaveBeenCalledWith({ channelId: 'c1', fromUserId: 'u2' });
  });

  it('a later installation of a handler replaces the earlier one', async () => {
    const { realtime, socket } = await connected();
    const first = vi.fn();
    const second = vi.fn();
    realtime.setRealtimeHandlers({ onTyping: first });
    realtime.setRealtimeHandlers({ onTyping: second });
    socket.receive('korvel:typing', { channelId: 'c1', userId: 'u2' });
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledTimes(1);
  });

  it('applies extra listeners registered before the socket exists, and detaches them', async () => {
    const realtime = await import('./realtime');
    const received = vi.fn();
    const stop = realtime.onServerEvent('atendimento:message:new', received);
    realtime.connectRealtime();
    await vi.waitFor(() => {
      expect(sockets).toHaveLength(1);
    });
    sockets[0].receive('atendimento:message:new', { id: 1 });
    stop();
    sockets[0].receive('atendimento:message:new', { id: 2 });
    expect(received.mock.calls).toEqual([[{ id: 1 }]]);
  });

  it('sends the call signals with their payloads', async () => {
    const { realtime, socket } = await connected();
    realtime.callRing('c1', ['u2'], 'video', 'R1', 'https://meet');
    realtime.callCancel('c1', ['u2']);
    realtime.callDecline('c1', 'u1');
    realtime.callAccept('c1', 'u1');
    expect(socket.emitted).toEqual([
      [
        'korvel:call:ring',
        { channelId: 'c1', toUserIds: ['u2'], type: 'video', codigo: 'R1', base: 'https://meet' },
      ],
      ['korvel:call:cancel', { channelId: 'c1', toUserIds: ['u2'] }],
      ['korvel:call:decline', { channelId: 'c1', toUserId: 'u1' }],
      ['korvel:call:accept', { channelId: 'c1', toUserId: 'u1' }],
    ]);
  });
});
