import { ensureNotificationPermission, focusAppWindow } from '../attention/notifications';
import { setNotifyEnv } from '../attention/notifyEnv';
import { setUnreadBadge } from '../attention/unreadBadge';
import type { AppConfig } from '../desktop/config';
import { client } from '../service/client';
import type { NewTeam, NewTeamChannel } from '../service/client';
import type { Channel, User } from '../service/records';
import { reconcileAutostart } from './autostart';
import { followAppearance } from './followAppearance';
import { installLiveAlerts } from './liveAlerts';
import { syncPreferences } from './prefsSync';
import { startReminderPoll } from './reminders';
import { createConversations } from './state/conversations';
import { createNavigation } from './state/navigation';
import { createPeople } from './state/people';
import { createSession } from './state/session';

installLiveAlerts();

export interface WorkspaceInputs {
  me: User;
  config: AppConfig;
  onSignOut: () => void;
}

function unreadTotal(channels: Channel[]): number {
  return channels.reduce((sum, channel) => sum + channel.unread, 0);
}

/**
 * The workspace of one signed-in window: one store per domain (session, people, conversations,
 * navigation), the actions that span them and what keeps them current.
 */
export function createWorkspaceStore({ me, config, onSignOut }: WorkspaceInputs) {
  const session = createSession(me, config, onSignOut);
  const people = createPeople(session.slice);
  const conversations = createConversations();
  const navigation = createNavigation();

  async function openCreated(
    module: string,
    channelId: string | undefined,
    reload: () => Promise<void>,
  ): Promise<void> {
    await reload();
    navigation.slice.set({ module, ...(channelId ? { activeChannelId: channelId } : {}) });
  }
  const { refreshChannels, reloadStructure } = conversations.actions;

  const openChannel = async (channelId: string): Promise<void> => {
    navigation.slice.set({ activeChannelId: channelId });
    await conversations.markRead(channelId);
  };

  const actions = {
    ...session.actions,
    ...people.actions,
    ...conversations.actions,
    ...navigation.actions,
    openChannel,
    openMessage: async (channelId: string, messageId: string): Promise<void> => {
      navigation.slice.set({ messageToShow: { channelId, messageId } });
      await openChannel(channelId);
    },
    startDm: async (userId: string): Promise<void> => {
      const channelId = await client.createDm(userId);
      await openCreated('chat', channelId, refreshChannels);
    },
    sendQuickMessage: async (userId: string, text: string): Promise<void> => {
      const channelId = await client.createDm(userId);
      await client.sendMessage(channelId, text);
      await refreshChannels();
    },
    startGroup: async (name: string, memberIds: string[]): Promise<void> => {
      const channelId = await client.createGroup(name, memberIds);
      await openCreated('chat', channelId, refreshChannels);
    },
    createTeam: async (team: NewTeam): Promise<void> => {
      const created = await client.createTeam(team);
      await openCreated('teams', created.channelId, reloadStructure);
    },
    joinTeam: async (teamId: string): Promise<void> => {
      const joined = await client.joinTeam(teamId);
      await openCreated('teams', joined?.channelId, reloadStructure);
    },
    joinChannel: async (channelId: string): Promise<void> => {
      await client.joinChannel(channelId);
      await openCreated('teams', channelId, reloadStructure);
    },
    createTeamChannel: async (teamId: string, channel: NewTeamChannel): Promise<void> => {
      const channelId = await client.createTeamChannel(teamId, channel);
      await openCreated('teams', channelId, reloadStructure);
    },
  };

  const channelById = (id: string) =>
    conversations.slice.get().channels.find((channel) => channel.id === id);

  function openFromNotification(channelId: string): void {
    focusAppWindow();
    actions.setModule(channelById(channelId)?.type === 'channel' ? 'teams' : 'chat');
    openChannel(channelId).catch(() => undefined);
  }

  function handNotifyEnv(): void {
    setNotifyEnv({
      meId: session.slice.get().me.id,
      activeChannelId: navigation.slice.get().activeChannelId,
      config: session.slice.get().config,
      channelById,
      userName: (id) => actions.userById(id)?.name ?? 'Alguém',
      userAvatar: (id) => actions.userById(id)?.avatar,
      onOpenChannel: openFromNotification,
    });
  }

  /** Effects of state changes: badge, alert environment, appearance. */
  function followState(): () => void {
    let shownChannels: Channel[] | null = null;
    let handed: unknown[] = [];
    let look: AppConfig | null = null;
    let stopAppearance: () => void = () => undefined;
    const react = () => {
      const { channels } = conversations.slice.get();
      if (channels !== shownChannels) setUnreadBadge(unreadTotal(channels));
      shownChannels = channels;
      const { me: current, config: settings } = session.slice.get();
      const handing = [current, settings, navigation.slice.get().activeChannelId];
      if (handing.some((value, index) => value !== handed[index])) handNotifyEnv();
      handed = handing;
      if (
        look?.theme !== settings.theme ||
        look.density !== settings.density ||
        look.accent !== settings.accent
      ) {
        stopAppearance();
        stopAppearance = followAppearance(settings);
      }
      look = settings;
    };
    react();
    const stops = [session, conversations, navigation].map((domain) =>
      domain.slice.subscribe(react),
    );
    return () => {
      for (const stop of stops) stop();
      stopAppearance();
    };
  }

  /** Everything the store installs, undone by the answered function. */
  function start(): () => void {
    const running = { current: true };
    const ignore = () => undefined;
    const whileRunning = (apply: () => void) => {
      if (running.current) apply();
    };
    const stops = [
      syncPreferences(),
      followState(),
      client.onMessage((_channelId, message) => {
        const { me: current } = session.slice.get();
        conversations.onArrival(message, {
          meId: current.id,
          meName: current.name,
          activeChannelId: navigation.slice.get().activeChannelId,
        });
        refreshChannels().catch(ignore);
      }),
      client.onChannelsChanged(() => void reloadStructure().catch(ignore)),
      client.onRead(conversations.onRead),
      ...people.start(ignore),
      startReminderPoll(),
    ];
    const onFocus = () => void reloadStructure().catch(ignore);
    window.addEventListener('focus', onFocus);
    window.addEventListener('keydown', navigation.onShortcut);

    Promise.all([people.loadUsers(), client.listTeams(), conversations.askChannels()])
      .then(([users, teams, fresh]) => {
        whileRunning(() => {
          conversations.slice.set({ teams, ...fresh });
          people.showUsers(users);
        });
      })
      .catch(ignore);
    void ensureNotificationPermission();
    void reconcileAutostart(session.slice.get().config.launchAtLogin).then((adopted) => {
      if (adopted !== undefined)
        whileRunning(() => {
          session.slice.set({ config: { ...session.slice.get().config, launchAtLogin: adopted } });
        });
    });

    return () => {
      running.current = false;
      for (const stop of stops) stop();
      window.removeEventListener('focus', onFocus);
      window.removeEventListener('keydown', navigation.onShortcut);
    };
  }

  return {
    session: session.slice,
    people: people.slice,
    conversations: conversations.slice,
    navigation: navigation.slice,
    actions,
    start,
  };
}

export type WorkspaceStore = ReturnType<typeof createWorkspaceStore>;
export type WorkspaceActions = WorkspaceStore['actions'];
