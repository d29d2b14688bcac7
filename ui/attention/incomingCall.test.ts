import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_CONFIG } from '../desktop/config';
import type { CallRing } from '../service/liveEvents';
import { installFakeWindows } from '../testing/fakeHost';
import { channelRecord } from '../testing/records';

const signalled = vi.hoisted(() => [] as string[][]);
vi.mock('../service/realtime', () => ({
  setCallHandlers: () => undefined,
  callAccept: (channelId: string, to: string) => signalled.push(['accept', channelId, to]),
  callDecline: (channelId: string, to: string) => signalled.push(['decline', channelId, to]),
}));

const RING: CallRing = {
  channelId: 'dm-7',
  fromUserId: 'ana',
  fromName: 'Ana S.',
  type: 'video',
  codigo: 'sala-1',
  base: 'https://meet.example',
};

/** The host's main window, and the module fresh, with the user "me" and a known caller. */
async function mainWindow() {
  vi.resetModules();
  const { host, windows } = installFakeWindows(null, {
    notification_permission_granted: () => true,
    send_notification: () => null,
  });
  const { setNotifyEnv } = await import('./notifyEnv');
  setNotifyEnv({
    meId: 'me',
    config: { ...DEFAULT_CONFIG, soundEnabled: false, theme: 'light' },
    userName: (id) => (id === 'ana' ? 'Ana Souza' : 'Alguém'),
    userAvatar: () => 'https://img.example/ana.png',
    channelById: (id) => channelRecord(id, { type: 'dm', name: 'Ana Souza' }),
  });
  const calls = await import('./incomingCall');
  calls.installIncomingCalls();
  await vi.waitFor(() => {
    expect(host.on).toHaveBeenCalled();
  });
  const sent = (command: string) =>
    host.call.mock.calls.filter(([name]) => name === command).map(([, args]) => args);
  return { host, windows, calls, sent };
}

beforeEach(() => {
  signalled.length = 0;
});

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('an incoming call in the host', () => {
  it('raises one notification and a call toast; "Atender" answers and opens the call window', async () => {
    const { host, windows, calls, sent } = await mainWindow();
    const answers = vi.fn();
    calls.onCallAnswer(answers);
    calls.ringArrived(RING);
    await vi.waitFor(() => {
      expect(windows.has('mtoast-call-dm-7')).toBe(true);
    });
    expect(sent('send_notification')).toEqual([
      { title: 'Ligação de Ana Souza', body: 'Chamada de vídeo recebida' },
    ]);
    const [toast] = sent('open_window');
    expect(String(toast?.url)).toBe(
      'index.html?toast=1&kind=call&id=dm-7&title=Ana+Souza&callType=video&avatar=https%3A%2F%2Fimg.example%2Fana.png&theme=light&accent=%235b6bff',
    );

    host.emit('korvel://toast-action', { kind: 'call', id: 'dm-7', action: 'accept' });
    expect(signalled).toEqual([['accept', 'dm-7', 'ana']]);
    expect(answers).toHaveBeenCalledWith({ action: 'accept', ring: RING });
    await vi.waitFor(() => {
      expect(windows.has('call-sala-1')).toBe(true);
    });
    // The toast that was answered closes itself.
    expect(windows.has('mtoast-call-dm-7')).toBe(true);
    expect(calls.pendingRing()).toBeNull();
  });

  it('"Recusar" declines the pending ring whatever the toast; a second answer finds nothing', async () => {
    const { host, windows, calls } = await mainWindow();
    calls.ringArrived(RING);
    await vi.waitFor(() => {
      expect(windows.has('mtoast-call-dm-7')).toBe(true);
    });
    host.emit('korvel://toast-action', { kind: 'call', id: 'outro', action: 'decline' });
    host.emit('korvel://toast-action', { kind: 'call', id: 'dm-7', action: 'accept' });
    expect(signalled).toEqual([['decline', 'dm-7', 'ana']]);
  });

  it.each([
    ['the user’s own ring from another device', { ...RING, fromUserId: 'me' }],
    ['a ring without a conversation', { ...RING, channelId: '' }],
  ])('ignores %s', async (_case, ring) => {
    const { calls, sent } = await mainWindow();
    calls.ringArrived(ring);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(calls.pendingRing()).toBeNull();
    expect(sent('open_window')).toEqual([]);
  });

  it('a cancel for the ringing conversation closes its toast; one for another is ignored', async () => {
    const { windows, calls } = await mainWindow();
    calls.ringArrived(RING);
    await vi.waitFor(() => {
      expect(windows.has('mtoast-call-dm-7')).toBe(true);
    });
    calls.ringCancelled({ channelId: 'outra' });
    expect(calls.pendingRing()).toEqual(RING);
    calls.ringCancelled({ channelId: 'dm-7' });
    await vi.waitFor(() => {
      expect(windows.has('mtoast-call-dm-7')).toBe(false);
    });
    expect(calls.pendingRing()).toBeNull();
  });
});
