import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_CONFIG, type AppConfig } from '../desktop/config';
import type { Channel, Message } from '../service/records';
import { installFakeHost } from '../testing/fakeHost';
import { channelRecord } from '../testing/records';
import { handleIncomingMessage, playMeetingSound, stripMd } from './messageAlerts';
import { setNotifyEnv } from './notifyEnv';
import { NOTIFICATION_SOUNDS } from './sounds';
import { setUnreadBadge } from './unreadBadge';

/** The page's notification facility, permission granted, recording what it was asked to show. */
class FakeNotification {
  static permission: NotificationPermission = 'granted';
  static shown: FakeNotification[] = [];
  static requestPermission = vi.fn(() => Promise.resolve(FakeNotification.permission));
  onclick: (() => void) | null = null;
  closed = false;
  constructor(
    readonly title: string,
    readonly options: { body: string; tag?: string },
  ) {
    FakeNotification.shown.push(this);
  }
  close() {
    this.closed = true;
  }
}

const played: string[] = [];
class FakeAudio {
  volume = 1;
  constructor(readonly src: string) {
    played.push(src);
  }
  play = () => Promise.resolve();
  pause = () => undefined;
}

const CHANNELS: Record<string, Channel> = {
  dm: channelRecord('dm', { type: 'dm', name: 'Bruno' }),
  group: channelRecord('group', { type: 'group', name: 'Formaturas 2026' }),
  unnamed: channelRecord('unnamed', { type: 'group', name: '' }),
  muted: channelRecord('muted', { type: 'channel', name: 'geral', muted: true }),
  team: channelRecord('team', { type: 'channel', name: 'avisos' }),
};

const opened: string[] = [];
function environment(config: Partial<AppConfig> = {}, activeChannelId: string | null = null) {
  setNotifyEnv({
    meId: 'me',
    activeChannelId,
    config: { ...DEFAULT_CONFIG, ...config },
    channelById: (id) => CHANNELS[id],
    userName: (id) => ({ bruno: 'Bruno Lima' })[id] ?? 'Alguém',
    onOpenChannel: (id) => opened.push(id),
    readableText: (text) => text.replace('[anim:festa]', '😊 Festa'),
  });
}

function message(changes: Partial<Message> = {}): Message {
  return { id: 'm1', channelId: 'group', authorId: 'bruno', text: 'Oi', ts: 1, ...changes };
}

const focusWindow = (focused: boolean) =>
  window.dispatchEvent(new Event(focused ? 'focus' : 'blur'));

/** What the user was shown, once the notification's permission check has been answered. */
async function alerts() {
  await new Promise((resolve) => setTimeout(resolve, 0));
  return FakeNotification.shown.map((shown) => [
    shown.title,
    shown.options.body,
    shown.options.tag,
  ]);
}

beforeEach(() => {
  FakeNotification.shown = [];
  FakeNotification.permission = 'granted';
  played.length = 0;
  opened.length = 0;
  vi.stubGlobal('Notification', FakeNotification);
  vi.stubGlobal('Audio', FakeAudio);
  environment();
  focusWindow(true);
});

afterEach(() => {
  focusWindow(true);
});

describe('a new message', () => {
  it.each([
    ['the user’s own, from any device', message({ authorId: 'me' }), null, true, []],
    ['in a muted conversation', message({ channelId: 'muted' }), null, true, []],
    ['on screen in the focused window', message(), 'group', true, []],
    [
      'on screen while the window is in the background',
      message(),
      'group',
      false,
      [['Bruno Lima · Formaturas 2026', 'Oi', 'ch-group']],
    ],
    [
      'in another conversation, window focused',
      message({ channelId: 'dm' }),
      'group',
      true,
      [['Bruno Lima', 'Oi', 'ch-dm']],
    ],
    [
      'a mention while the user is in "dnd": presence plays no part',
      message({ channelId: 'team', text: '@eu *urgente*' }),
      null,
      true,
      [['Bruno Lima · avisos', '@eu urgente', 'ch-team']],
    ],
    [
      'a system message from nobody known',
      message({ authorId: 'system', system: true, channelId: 'unnamed', text: 'Grupo criado' }),
      null,
      true,
      [['Alguém · Conversa', 'Grupo criado', 'ch-unnamed']],
    ],
    ['without a conversation', message({ channelId: '' }), null, true, []],
  ])('%s', async (_case, incoming, active, focused, expected) => {
    environment({}, active);
    focusWindow(focused);
    handleIncomingMessage(incoming);
    expect(await alerts()).toEqual(expected);
    expect(played).toHaveLength(expected.length);
  });

  it.each([
    ['previews off', { notificationPreview: false }, 'Olá [anim:x]', 'Nova mensagem'],
    ['attachment only', {}, '   ', 'Enviou um anexo'],
    ['an animated emoji', {}, 'Parabéns [anim:festa]', 'Parabéns 😊 Festa'],
    ['a long text, markers removed first', {}, '_a_ '.repeat(80), 'a '.repeat(70)],
  ])('body with %s', async (_case, config, text, body) => {
    environment(config);
    handleIncomingMessage(message({ text }));
    const [[, shown] = []] = await alerts();
    expect(shown).toBe(body);
  });

  it('plays the configured sound, none when sounds are off, and opens the conversation on a click', async () => {
    environment({ messageSound: 'message-tick' });
    handleIncomingMessage(message());
    await alerts();
    expect(played).toEqual([NOTIFICATION_SOUNDS.find((sound) => sound.id === 'message-tick')?.url]);

    FakeNotification.shown[0]?.onclick?.();
    expect(opened).toEqual(['group']);
    expect(FakeNotification.shown[0]?.closed).toBe(true);

    environment({ soundEnabled: false });
    handleIncomingMessage(message({ id: 'm2' }));
    playMeetingSound();
    expect(await alerts()).toHaveLength(2);
    expect(played).toHaveLength(1);
  });

  it('shows nothing when the permission is denied', async () => {
    FakeNotification.permission = 'denied';
    handleIncomingMessage(message());
    expect(await alerts()).toEqual([]);
  });

  it('goes through the host inside the desktop program', async () => {
    const host = installFakeHost({
      notification_permission_granted: () => false,
      request_notification_permission: () => 'granted',
      send_notification: () => null,
    });
    handleIncomingMessage(message({ channelId: 'dm', text: 'Chegou o contrato' }));
    await vi.waitFor(() => {
      expect(host.call).toHaveBeenCalledWith('send_notification', {
        title: 'Bruno Lima',
        body: 'Chegou o contrato',
      });
    });
    expect(FakeNotification.shown).toEqual([]);
  });
});

describe('stripMd', () => {
  it('drops markers, joins white space and keeps 140 characters', () => {
    expect(stripMd('  *negrito*  _itálico_\n\n`código` ~riscado~ ')).toBe(
      'negrito itálico código riscado',
    );
    expect(stripMd('x'.repeat(200))).toHaveLength(140);
  });
});

describe('the unread badge', () => {
  it('titles the window with the count, 99+ above 99, and sets the launcher count in the host', async () => {
    const host = installFakeHost({ set_badge_count: () => null });
    setUnreadBadge(150);
    expect(document.title).toBe('(99+) Korvel');
    setUnreadBadge(3);
    expect(document.title).toBe('(3) Korvel');
    setUnreadBadge(0);
    expect(document.title).toBe('Korvel');
    await vi.waitFor(() => {
      expect(host.call.mock.calls.filter(([command]) => command === 'set_badge_count')).toEqual([
        ['set_badge_count', { count: 150 }],
        ['set_badge_count', { count: 3 }],
        ['set_badge_count', { count: 0 }],
      ]);
    });
  });
});
