import { beforeEach, describe, expect, it, vi } from 'vitest';
import { BRUNO } from '../testing/fakeService';

const notify = vi.hoisted(() => vi.fn(() => Promise.resolve()));
vi.mock('../attention/notifications', () => ({ notify }));

async function wired() {
  vi.resetModules();
  const { installLiveAlerts } = await import('./liveAlerts');
  const { prefs } = await import('./prefs');
  const { client } = await import('../service/client');
  const { setNotifyEnv } = await import('../attention/notifyEnv');
  const realtime = await import('../service/realtime');
  const handlers: Parameters<typeof realtime.setRealtimeHandlers>[0] = {};
  vi.spyOn(realtime, 'setRealtimeHandlers').mockImplementation((installed) => {
    Object.assign(handlers, installed);
  });
  installLiveAlerts();
  return { prefs, client, handlers, setNotifyEnv };
}

beforeEach(() => {
  notify.mockClear();
});

describe('"available" alert', () => {
  it('keeps the request through other states, then fires once and clears it', async () => {
    const { prefs, handlers, setNotifyEnv } = await wired();
    // The workspace hands over the names of the people it knows.
    setNotifyEnv({ userName: (id) => (id === BRUNO.id ? BRUNO.name : 'Alguém') });
    prefs.setNotifyAvailable('7', true);
    handlers.onPresence?.({ userId: '7', status: 'busy' });
    expect(notify).not.toHaveBeenCalled();
    expect(prefs.get().notifyAvailable).toEqual(['7']);
    handlers.onPresence?.({ userId: '7', status: 'available' });
    handlers.onPresence?.({ userId: '7', status: 'available' });
    expect(notify.mock.calls).toEqual([['Disponível agora', 'Bruno Costa está disponível.']]);
    expect(prefs.get().notifyAvailable).toEqual([]);
  });

  it('names someone the workspace does not know "Alguém"', async () => {
    const { prefs, handlers } = await wired();
    prefs.setNotifyAvailable('99', true);
    handlers.onPresence?.({ userId: '99', status: 'available' });
    expect(notify).toHaveBeenCalledWith('Disponível agora', 'Alguém está disponível.');
  });
});

describe('activity alert', () => {
  it.each([
    ['a mention', { kind: 'mention', summary: 'Ana mencionou você' }, false],
    ['a system notice without summary', { kind: 'system', summary: '' }, false],
    ['a system notice', { kind: 'system', summary: 'Política atualizada' }, true],
  ] as const)('%s refreshes the listeners, notified: %s', async (_label, event, notified) => {
    const { client, handlers } = await wired();
    const refreshed = vi.fn();
    client.onActivityChanged(refreshed);
    handlers.onActivity?.({ id: 'a', ts: 1, read: false, ...event });
    expect(refreshed).toHaveBeenCalledTimes(1);
    expect(notify).toHaveBeenCalledTimes(notified ? 1 : 0);
    if (notified) expect(notify).toHaveBeenCalledWith('Atividade', 'Política atualizada');
  });
});
