import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_CONFIG, type AppConfig } from '../desktop/config';
import type { RealtimeHandlers } from '../service/liveEvents';
import type { User } from '../service/records';
import { failWith, installFakeHost } from '../testing/fakeHost';
import { fakeService, sentRequests, type Reply } from '../testing/fakeService';
import { channelRecord } from '../testing/records';

const ME: User = { id: '1', name: 'Ana Lima', presence: 'available', statusText: 'No escritório' };
const BRUNO: User = { id: '7', name: 'Bruno Costa', presence: 'busy' };

const BASE_ROUTES: Record<string, Reply> = {
  'GET /api/korvel/users': { status: 200, body: [ME, BRUNO] },
  'GET /api/korvel/teams': { status: 200, body: [] },
  'GET /api/korvel/channels': {
    status: 200,
    body: [
      channelRecord('c1', { unread: 3 }),
      channelRecord('c2', { type: 'channel', unread: 150 }),
    ],
  },
  'GET /api/korvel/preferences': { status: 200, body: { hiddenModules: ['files'] } },
  'POST /api/korvel/preferences': { status: 204 },
  'POST /api/korvel/presence': { status: 204 },
  'POST /api/korvel/channels/c1/read': { status: 204 },
  'GET /api/korvel/agenda': { status: 200, body: { events: [], canViewPublic: false } },
};

let fetchMock: ReturnType<typeof fakeService>;
let stop: () => void = () => undefined;

/** `whileLoading` runs once the store has asked for its lists and before any answer arrives. */
async function startStore(
  routes: Record<string, Reply> = {},
  config: Partial<AppConfig> = {},
  whileLoading: (live: RealtimeHandlers) => void = () => undefined,
) {
  vi.resetModules();
  fetchMock = fakeService({ ...BASE_ROUTES, ...routes });
  const { createWorkspaceStore } = await import('./store');
  const { prefs } = await import('./prefs');
  const { client, facadeHandlers } = await import('../service/client');
  const onSignOut = vi.fn();
  const store = createWorkspaceStore({
    me: ME,
    config: { ...DEFAULT_CONFIG, ...config },
    onSignOut,
  });
  stop = store.start();
  whileLoading(facadeHandlers);
  await vi.advanceTimersByTimeAsync(0);
  return { store, prefs, client, onSignOut };
}

function sent(target: string) {
  return sentRequests(fetchMock).filter((request) => request.target === target);
}

const presenceSent = () => sent('/api/korvel/presence').map((request) => request.body);

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  stop();
  vi.useRealTimers();
});

describe('start-up', () => {
  it('loads people, teams and conversations and sets the badge to the unread sum', async () => {
    const { store } = await startStore();
    expect(store.people.get().users).toEqual([ME, BRUNO]);
    expect(store.conversations.get().channels.map((c) => c.id)).toEqual(['c1', 'c2']);
    expect(document.title).toBe('(99+) Korvel');
  });

  it('sets none of the lists when one of them fails', async () => {
    const { store } = await startStore({ 'GET /api/korvel/teams': { status: 500 } });
    expect(store.people.get().users).toEqual([]);
    expect(store.conversations.get().channels).toEqual([]);
  });

  it('takes the service copy of the preferences without sending it back', async () => {
    const { prefs } = await startStore();
    expect(prefs.get().hiddenModules).toEqual(['files']);
    await vi.advanceTimersByTimeAsync(1000);
    expect(sent('/api/korvel/preferences').filter((r) => r.method === 'POST')).toEqual([]);
  });

  it('uploads the local preferences when the service copy is empty, then saves changes', async () => {
    localStorage.setItem('korvel.prefs', JSON.stringify({ hidden: ['c9'] }));
    const { prefs } = await startStore({
      'GET /api/korvel/preferences': { status: 200, body: {} },
    });
    const posts = () => sent('/api/korvel/preferences').filter((r) => r.method === 'POST');
    expect(posts().map((r) => r.body)).toEqual([expect.objectContaining({ hidden: ['c9'] })]);
    prefs.setModuleHidden('office', true);
    await vi.advanceTimersByTimeAsync(700);
    expect(posts()).toHaveLength(2);
    stop();
    prefs.setModuleHidden('calls', true);
    await vi.advanceTimersByTimeAsync(700);
    expect(posts()).toHaveLength(2);
  });
});

describe('keeping current', () => {
  it('keeps the badge of a conversation whose markRead fails, clears it when it succeeds', async () => {
    const { store } = await startStore({ 'POST /api/korvel/channels/c2/read': { status: 500 } });
    await expect(store.actions.openChannel('c2')).rejects.toThrow();
    expect(store.conversations.get().channels[1].unread).toBe(150);
    await store.actions.openChannel('c1');
    expect(store.conversations.get().channels[0]).toMatchObject({ unread: 0, mentions: 0 });
    expect(store.navigation.get().activeChannelId).toBe('c1');
  });

  it('never moves a read time back', async () => {
    const { store } = await startStore();
    const { facadeHandlers } = await import('../service/client');
    facadeHandlers.onRead({ channelId: 'c1', userId: '7', readAt: 200 });
    facadeHandlers.onRead({ channelId: 'c1', userId: '7', readAt: 100 });
    facadeHandlers.onRead({ channelId: 'c1', userId: '8', readAt: 50 });
    expect(store.conversations.get().reads).toEqual({ c1: { '7': 200, '8': 50 } });
  });

  it('reloads the conversations on every incoming message', async () => {
    await startStore();
    const { facadeHandlers } = await import('../service/client');
    const before = sent('/api/korvel/channels').length;
    facadeHandlers.onMessage({ id: 'm', channelId: 'c1', authorId: '7', text: 'oi', ts: 1 });
    await vi.advanceTimersByTimeAsync(0);
    expect(sent('/api/korvel/channels')).toHaveLength(before + 1);
  });

  it('finds a person known only from an e-mail look-up', async () => {
    const outsider = { id: 'x1', name: 'Paula', presence: 'offline', external: true };
    const { store } = await startStore({
      'GET /api/korvel/users/lookup': { status: 200, body: outsider },
    });
    await store.actions.lookupUser('paula@fora.com');
    expect(store.actions.userById('x1')).toEqual(outsider);
  });
});

describe('presence', () => {
  it('goes away after five idle minutes at the next check and comes back on the first move', async () => {
    await startStore();
    await vi.advanceTimersByTimeAsync(285000);
    expect(presenceSent()).toEqual([]);
    await vi.advanceTimersByTimeAsync(15000);
    expect(presenceSent()).toEqual([{ status: 'away', statusText: 'No escritório' }]);
    window.dispatchEvent(new Event('mousemove'));
    await vi.advanceTimersByTimeAsync(0);
    expect(presenceSent()).toHaveLength(2);
    expect(presenceSent()[1]).toEqual({ status: 'available', statusText: 'No escritório' });
  });

  it('uses the host idle time when there is one', async () => {
    installFakeHost({ system_idle_seconds: () => 301, get_config: () => DEFAULT_CONFIG });
    const { store } = await startStore();
    await vi.advanceTimersByTimeAsync(15000);
    expect(store.session.get().me.presence).toBe('away');
  });

  it('leaves a chosen "dnd" alone after any idle time', async () => {
    const { store } = await startStore();
    await store.actions.setPresence('dnd');
    await vi.advanceTimersByTimeAsync(20 * 60000);
    expect(presenceSent()).toEqual([{ status: 'dnd', statusText: 'No escritório' }]);
  });

  it('adopts "busy" from another device but not "away"', async () => {
    const { store } = await startStore();
    const { facadeHandlers } = await import('../service/client');
    facadeHandlers.onPresence({ userId: '1', status: 'away' });
    expect(store.session.get().me.presence).toBe('away');
    facadeHandlers.onPresence({ userId: '1', status: 'busy', statusText: 'Em reunião' });
    await vi.advanceTimersByTimeAsync(300000);
    window.dispatchEvent(new Event('keydown'));
    await vi.advanceTimersByTimeAsync(0);
    expect(presenceSent().at(-1)).toEqual({ status: 'busy', statusText: 'Em reunião' });
  });

  it('takes its own presence from the people list, which is newer than the sign-in record', async () => {
    // This window's connection was announced before the workspace listened: only the list tells.
    const { store } = await startStore({
      'GET /api/korvel/users': { status: 200, body: [{ ...ME, presence: 'busy' }, BRUNO] },
    });
    expect(store.session.get().me.presence).toBe('busy');
    await vi.advanceTimersByTimeAsync(300000);
    window.dispatchEvent(new Event('keydown'));
    await vi.advanceTimersByTimeAsync(0);
    expect(presenceSent()).toEqual([
      { status: 'away', statusText: 'No escritório' },
      { status: 'busy', statusText: 'No escritório' },
    ]);
  });

  it('keeps the presences heard while the people list was on its way over the list', async () => {
    const { store } = await startStore({}, {}, (live) => {
      live.onPresence({ userId: BRUNO.id, status: 'dnd', statusText: 'Em foco' });
      live.onPresence({ userId: ME.id, status: 'busy' });
    });
    expect(store.people.get().users.find((user) => user.id === BRUNO.id)).toMatchObject({
      presence: 'dnd',
      statusText: 'Em foco',
    });
    expect(store.session.get().me.presence).toBe('busy');
    expect(store.people.get().users.find((user) => user.id === ME.id)?.presence).toBe('busy');
  });

  it('changes nothing when an idle check ends after the store is gone', async () => {
    let answer: (seconds: number) => void = () => undefined;
    installFakeHost({
      system_idle_seconds: () =>
        new Promise((resolve) => {
          answer = resolve;
        }),
    });
    await startStore();
    await vi.advanceTimersByTimeAsync(15000);
    stop();
    answer(900);
    await vi.advanceTimersByTimeAsync(0);
    expect(presenceSent()).toEqual([]);
  });
});

describe('start at login', () => {
  it('shows the fixed text and returns the toggle when the host fails', async () => {
    const host = installFakeHost({
      is_autostart: () => false,
      set_autostart: failWith('Falha ao registrar'),
      set_config: () => undefined,
    });
    const { store } = await startStore();
    await store.actions.setLaunchAtLogin(true);
    expect(store.session.get().autostartError).toBe(
      'Não foi possível alterar o início automático.',
    );
    expect(store.session.get().config.launchAtLogin).toBe(false);
    const saved = host.call.mock.calls.filter(([command]) => command === 'set_config');
    expect(saved.map(([, args]) => (args?.config as AppConfig).launchAtLogin)).toEqual([
      true,
      false,
    ]);
  });

  it('reports a change the system did not confirm', async () => {
    installFakeHost({
      is_autostart: () => false,
      set_autostart: () => true,
      set_config: () => undefined,
    });
    const { store } = await startStore();
    await store.actions.setLaunchAtLogin(true);
    expect(store.session.get().autostartError).toBe(
      'O sistema não confirmou a alteração de início automático. Tente novamente.',
    );
  });

  it('registers again at start when the registration went missing, adopting it when that fails', async () => {
    const host = installFakeHost({ is_autostart: () => false, set_autostart: failWith('negado') });
    const { store } = await startStore({}, { launchAtLogin: true });
    expect(host.call).toHaveBeenCalledWith('set_autostart', { enabled: true });
    expect(store.session.get().config.launchAtLogin).toBe(false);
    expect(host.call.mock.calls.some(([command]) => command === 'set_config')).toBe(false);
  });
});

describe('notification context', () => {
  it('hands the alert layer names and an opener that switches module and marks read', async () => {
    const { store } = await startStore({ 'POST /api/korvel/channels/c2/read': { status: 204 } });
    const { notifyEnv } = await import('../attention/notifyEnv');
    const env = notifyEnv();
    expect(env.meId).toBe('1');
    expect([env.userName('7'), env.userName('404')]).toEqual(['Bruno Costa', 'Alguém']);
    env.onOpenChannel('c2');
    await vi.advanceTimersByTimeAsync(0);
    expect(store.navigation.get()).toMatchObject({ module: 'teams', activeChannelId: 'c2' });
    expect(store.conversations.get().channels[1].unread).toBe(0);
    expect(notifyEnv().activeChannelId).toBe('c2');
  });
});

describe('window-wide behaviour', () => {
  it('toggles the palette with Ctrl+K or Cmd+K and closes it with Escape', async () => {
    const { store } = await startStore();
    const press = (init: KeyboardEventInit) => {
      const event = new KeyboardEvent('keydown', { cancelable: true, ...init });
      window.dispatchEvent(event);
      return event;
    };
    expect(press({ key: 'k', ctrlKey: true }).defaultPrevented).toBe(true);
    expect(store.navigation.get().paletteOpen).toBe(true);
    press({ key: 'K', metaKey: true });
    expect(store.navigation.get().paletteOpen).toBe(false);
    press({ key: 'k', ctrlKey: true });
    press({ key: 'Escape' });
    expect(store.navigation.get().paletteOpen).toBe(false);
  });

  it('follows the system colour scheme while the theme is "Sistema"', async () => {
    const query = new EventTarget() as EventTarget & { matches: boolean };
    query.matches = false;
    vi.stubGlobal(
      'matchMedia',
      vi.fn(() => query),
    );
    const { store } = await startStore({}, { theme: 'system' });
    const theme = () => document.documentElement.getAttribute('data-theme');
    expect(theme()).toBe('light');
    query.matches = true;
    query.dispatchEvent(new Event('change'));
    expect(theme()).toBe('dark');
    store.actions.updateConfig({ theme: 'light', accent: '#30d158' });
    query.dispatchEvent(new Event('change'));
    expect(theme()).toBe('light');
    expect(document.documentElement.style.getPropertyValue('--accent-user')).toBe('#30d158');
  });

  it('in the desktop host, "Sistema" follows the desktop, which the page itself does not see', async () => {
    const query = Object.assign(new EventTarget(), { matches: false });
    vi.stubGlobal(
      'matchMedia',
      vi.fn(() => query),
    );
    const host = installFakeHost({
      system_color_scheme: () => 'light',
      get_config: () => DEFAULT_CONFIG,
    });
    const { store } = await startStore({}, { theme: 'system' });
    const theme = () => document.documentElement.getAttribute('data-theme');
    expect(theme()).toBe('light');
    host.emit('korvel://color-scheme-changed', { scheme: 'dark' });
    expect(theme()).toBe('dark');
    // A chosen theme stops the following; choosing "Sistema" again asks the desktop anew.
    store.actions.updateConfig({ theme: 'light' });
    host.emit('korvel://color-scheme-changed', { scheme: 'dark' });
    expect(theme()).toBe('light');
    store.actions.updateConfig({ theme: 'system' });
    await vi.advanceTimersByTimeAsync(0);
    expect(theme()).toBe('light');
  });

  it('polls the next twelve hours of the agenda for reminders every five minutes', async () => {
    vi.setSystemTime(Date.UTC(2026, 5, 1, 12, 0));
    vi.resetModules();
    const { onAgendaReminders } = await import('./reminders');
    const handed = vi.fn();
    onAgendaReminders(handed);
    fetchMock = fakeService({ ...BASE_ROUTES });
    const { createWorkspaceStore } = await import('./store');
    stop = createWorkspaceStore({ me: ME, config: DEFAULT_CONFIG, onSignOut: vi.fn() }).start();
    await vi.advanceTimersByTimeAsync(300000);
    expect(
      sent('/api/korvel/agenda?from=2026-06-01T12%3A00%3A00.000Z&to=2026-06-02T00%3A00%3A00.000Z'),
    ).toHaveLength(1);
    expect(handed).toHaveBeenCalledTimes(2);
  });
});

describe('the user’s own profile', () => {
  it.each([
    [
      'a saved name',
      { 'POST /api/korvel/me': { status: 200, body: { ...ME, name: 'Ana Souza' } } },
      (store: Awaited<ReturnType<typeof startStore>>['store']) =>
        store.actions.updateMe({ firstName: 'Ana', lastName: 'Souza' }),
      { name: 'Ana Souza' },
    ],
    [
      'a new picture',
      {
        'POST /api/membership/auth/upload-avatar': { status: 200, body: {} },
        'GET /api/korvel/me': { status: 200, body: { ...ME, avatar: 'https://x.test/a.png' } },
      },
      (store: Awaited<ReturnType<typeof startStore>>['store']) =>
        store.actions.uploadAvatar(new File(['x'], 'a.png', { type: 'image/png' })),
      { avatar: 'https://x.test/a.png' },
    ],
  ])('shows %s on me and in the people list at once', async (_case, routes, change, expected) => {
    const { store } = await startStore(routes);
    await change(store);
    expect(store.session.get().me).toMatchObject(expected);
    expect(store.people.get().users.find((user) => user.id === ME.id)).toMatchObject(expected);
    expect(store.people.get().users.find((user) => user.id === BRUNO.id)).toEqual(BRUNO);
  });
});

describe('signing out', () => {
  it('ends the session on the service with its token before forgetting the token', async () => {
    localStorage.setItem('korvel.token', 'sessao-1');
    const { store, onSignOut } = await startStore({
      'POST /api/membership/auth/logout': { status: 200, body: { success: true } },
    });
    await store.actions.logout();
    const [ended] = sent('/api/membership/auth/logout');
    expect(ended.headers.Authorization).toBe('Bearer sessao-1');
    expect(localStorage.getItem('korvel.token')).toBeNull();
    expect(onSignOut).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['a refusal', (): Promise<Response> => Promise.resolve(new Response(null, { status: 500 }))],
    ['no answer at all', (): Promise<Response> => new Promise<Response>(() => undefined)],
  ])('signs out locally after %s', async (_case, answer) => {
    localStorage.setItem('korvel.token', 'sessao-2');
    const { store, onSignOut } = await startStore();
    const { SIGN_OUT_WAIT_MS } = await import('./state/session');
    fetchMock.mockImplementation(answer);
    const signingOut = store.actions.logout();
    await vi.advanceTimersByTimeAsync(SIGN_OUT_WAIT_MS);
    await signingOut;
    expect(localStorage.getItem('korvel.token')).toBeNull();
    expect(onSignOut).toHaveBeenCalledTimes(1);
  });
});
