import { ensureNotificationPermission, focusAppWindow } from '../attention/notifications';
import { setNotifyEnv } from '../attention/notifyEnv';
import { setUnreadBadge } from '../attention/unreadBadge';
import { clearToken, setConfig } from '../desktop/bridge';
import type { AppConfig } from '../desktop/config';
import { client } from '../service/client';
import type { NewTeam, NewTeamChannel, ProfileChanges } from '../service/client';
import type { PresenceEvent, ReadEvent } from '../service/liveEvents';
import type { Channel, Presence, Team, User } from '../service/records';
import { canOf } from './access';
import { startAutoAway } from './autoAway';
import { changeAutostart, reconcileAutostart } from './autostart';
import { followAppearance } from './followAppearance';
import { installLiveAlerts } from './liveAlerts';
import { syncPreferences } from './prefsSync';
import { channelsAfterArrival } from './unreadCounts';
import { cancelAgendaReminders, startReminderPoll } from './reminders';

installLiveAlerts();

export interface WorkspaceState {
  config: AppConfig;
  me: User;
  users: User[];
  teams: Team[];
  channels: Channel[];
  /** The first conversation list has come: until then an empty list means "not yet". */
  channelsLoaded: boolean;
  /** Conversation id → user id → time of that user's last read. */
  reads: Partial<Record<string, Partial<Record<string, number>>>>;
  module: string;
  activeChannelId: string | null;
  /** A message to bring into view once its conversation shows (a search hit chosen elsewhere). */
  messageToShow: { channelId: string; messageId: string } | null;
  paletteOpen: boolean;
  infoUserId: string | null;
  autostartError: string | null;
}

export interface WorkspaceInputs {
  me: User;
  config: AppConfig;
  onSignOut: () => void;
}

type Listener = () => void;

function withPresence<T extends User>(user: T, status: Presence, statusText?: string): T {
  return statusText === undefined
    ? { ...user, presence: status }
    : { ...user, presence: status, statusText };
}

/** How long signing out waits for the service to end the session before going on without it. */
export const SIGN_OUT_WAIT_MS = 3000;

/** Ends the session on the service; signing out goes on locally whatever the answer, or without one. */
async function endSessionOnService(): Promise<void> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const gaveUp = new Promise<void>((resolve) => {
    timer = setTimeout(resolve, SIGN_OUT_WAIT_MS);
  });
  try {
    await Promise.race([client.logout().catch(() => undefined), gaveUp]);
  } finally {
    clearTimeout(timer);
  }
}

function unreadTotal(channels: Channel[]): number {
  return channels.reduce((sum, channel) => sum + channel.unread, 0);
}

/** The workspace of one signed-in window: its state, its actions and what keeps it current. */
export function createWorkspaceStore({ me, config, onSignOut }: WorkspaceInputs) {
  let state: WorkspaceState = {
    config,
    me,
    users: [],
    teams: [],
    channels: [],
    channelsLoaded: false,
    reads: {},
    module: 'chat',
    activeChannelId: null,
    messageToShow: null,
    paletteOpen: false,
    infoUserId: null,
    autostartError: null,
  };
  let chosenPresence: Presence = me.presence;
  let autoAway = false;
  const listeners = new Set<Listener>();
  /** Per people list on its way, the presence changes heard or made meanwhile: the list may predate them. */
  const heardDuringLists = new Set<Map<string, PresenceEvent>>();

  const getState = (): WorkspaceState => state;

  function setState(changes: Partial<WorkspaceState>): void {
    state = { ...state, ...changes };
    for (const listener of [...listeners]) listener();
  }

  function subscribe(listener: Listener): () => void {
    listeners.add(listener);
    return () => {
      listeners.delete(listener);
    };
  }

  function updateUser(id: string, change: (user: User) => User): void {
    setState({ users: state.users.map((user) => (user.id === id ? change(user) : user)) });
  }

  /** The user's own record, also in the people list so the directory shows the change at once. */
  function replaceMe(updated: User): void {
    setState({ me: updated });
    updateUser(updated.id, (user) => ({ ...user, ...updated }));
  }

  function notePresence(event: PresenceEvent): void {
    for (const heard of heardDuringLists) heard.set(event.userId, event);
  }

  /** The people list, with the presence changes heard while it was on its way laid over it. */
  async function loadUsers(): Promise<User[]> {
    const heard = new Map<string, PresenceEvent>();
    heardDuringLists.add(heard);
    try {
      const users = await client.listUsers();
      return users.map((user) => {
        const event = heard.get(user.id);
        return event ? withPresence(user, event.status, event.statusText) : user;
      });
    } finally {
      heardDuringLists.delete(heard);
    }
  }

  /** The user's own presence as the service shows it (this or another of their windows). */
  function showMyPresence(status: Presence, statusText?: string): void {
    setState({ me: withPresence(state.me, status, statusText) });
    // Another device of the user chose a status; an "away" from there is not a choice.
    if (!autoAway && status !== 'away') chosenPresence = status;
  }

  /**
   * A people list from the service. The user's own entry is newer than the record they signed in with: the
   * announcement of this window's connection may have come before the workspace listened.
   */
  function showUsers(users: User[]): void {
    setState({ users });
    const mine = users.find((user) => user.id === state.me.id);
    if (mine) showMyPresence(mine.presence, mine.statusText);
  }

  /** Shows a status on `me` and tells the service; the status text stays unless one is given. */
  async function applyPresence(status: Presence, text?: string): Promise<void> {
    const statusText = text ?? state.me.statusText;
    notePresence({ userId: state.me.id, status, statusText });
    setState({ me: withPresence(state.me, status, statusText) });
    updateUser(state.me.id, (user) => withPresence(user, status, statusText));
    await client.setPresence(status, statusText);
  }

  function saveConfig(changes: Partial<AppConfig>): void {
    const next = { ...state.config, ...changes };
    setState({ config: next });
    setConfig(next).catch(() => {
      // This window keeps the change; the panel does not report failed saves.
    });
  }

  // Several reloads overlap after a reconnection; an older answer (an unread count from before a
  // mark-read) must not land over a newer one.
  let channelListsAsked = 0;
  let channelListShown = 0;
  /** The conversation list, or nothing when a list asked for later is already shown. */
  async function askChannels(): Promise<Partial<WorkspaceState>> {
    const asked = ++channelListsAsked;
    const channels = await client.listChannels();
    if (asked < channelListShown) return {};
    channelListShown = asked;
    return { channels, channelsLoaded: true };
  }

  async function reloadStructure(): Promise<void> {
    const [teams, fresh] = await Promise.all([client.listTeams(), askChannels()]);
    setState({ teams, ...fresh });
  }

  async function refreshChannels(): Promise<void> {
    setState(await askChannels());
  }

  async function openCreated(
    module: string,
    channelId: string | undefined,
    reload: () => Promise<void>,
  ): Promise<void> {
    await reload();
    setState({ module, ...(channelId ? { activeChannelId: channelId } : {}) });
  }

  const actions = {
    updateConfig: saveConfig,
    setLaunchAtLogin: async (wanted: boolean): Promise<void> => {
      setState({ autostartError: null });
      saveConfig({ launchAtLogin: wanted });
      const outcome = await changeAutostart(wanted);
      if (outcome.state !== wanted) saveConfig({ launchAtLogin: outcome.state });
      if (outcome.error) setState({ autostartError: outcome.error });
    },
    mergeUsers: (people: User[]): void => {
      const merged = [...state.users];
      for (const person of people) {
        const index = merged.findIndex((user) => user.id === person.id);
        if (index >= 0) merged[index] = { ...merged[index], ...person };
        else merged.push(person);
      }
      setState({ users: merged });
    },
    refreshUsers: async (): Promise<void> => {
      try {
        showUsers(await loadUsers());
      } catch {
        // The previous list stays.
      }
    },
    refreshChannels,
    refreshTeams: async (): Promise<void> => {
      setState({ teams: await client.listTeams() });
    },
    reloadStructure,
    loadReads: async (channelId: string): Promise<void> => {
      try {
        const reads = await client.listReads(channelId);
        const byUser = Object.fromEntries(reads.map((read) => [read.userId, read.readAt]));
        setState({ reads: { ...state.reads, [channelId]: byUser } });
      } catch {
        // The previous receipts stay.
      }
    },
    setModule: (module: string): void => {
      setState({ module });
    },
    openChannel: async (channelId: string): Promise<void> => {
      setState({ activeChannelId: channelId });
      await client.markRead(channelId);
      setState({
        channels: state.channels.map((channel) =>
          channel.id === channelId ? { ...channel, unread: 0, mentions: 0 } : channel,
        ),
      });
    },
    openMessage: async (channelId: string, messageId: string): Promise<void> => {
      setState({ messageToShow: { channelId, messageId } });
      await actions.openChannel(channelId);
    },
    messageShown: (): void => {
      setState({ messageToShow: null });
    },
    clearActiveChannel: (): void => {
      setState({ activeChannelId: null });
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
    setMuted: async (channelId: string, muted: boolean): Promise<void> => {
      setState({
        channels: state.channels.map((c) => (c.id === channelId ? { ...c, muted } : c)),
      });
      await client.setMuted(channelId, muted);
    },
    setPinned: async (channelId: string, pinned: boolean): Promise<void> => {
      setState({
        channels: state.channels.map((c) => (c.id === channelId ? { ...c, pinned } : c)),
      });
      await client.setPinned(channelId, pinned);
    },
    setPresence: async (status: Presence, statusText?: string): Promise<void> => {
      chosenPresence = status;
      autoAway = false;
      await applyPresence(status, statusText);
    },
    updateMe: async (changes: ProfileChanges): Promise<void> => {
      replaceMe(await client.updateProfile(changes));
    },
    uploadAvatar: async (file: File): Promise<void> => {
      replaceMe(await client.uploadAvatar(file));
    },
    setPaletteOpen: (paletteOpen: boolean): void => {
      setState({ paletteOpen });
    },
    openUserInfo: (userId: string): void => {
      setState({ infoUserId: userId });
    },
    closeUserInfo: (): void => {
      setState({ infoUserId: null });
    },
    logout: async (): Promise<void> => {
      cancelAgendaReminders();
      setUnreadBadge(0);
      await endSessionOnService();
      try {
        await clearToken();
      } catch {
        // The UI entry's sign-out clears it again and reports a failure.
      }
      onSignOut();
    },
    userById: (id: string): User | undefined =>
      state.users.find((user) => user.id === id) ?? client.helpers.userById(id),
    can: (key: string): boolean => canOf(state.me)(key),
  };

  function onPresence(event: PresenceEvent): void {
    notePresence(event);
    updateUser(event.userId, (user) => withPresence(user, event.status, event.statusText));
    if (event.userId === state.me.id) showMyPresence(event.status, event.statusText);
  }

  function onRead(event: Partial<ReadEvent>): void {
    const { channelId, userId, readAt } = event;
    if (!channelId || !userId || !readAt) return;
    const known = state.reads[channelId]?.[userId];
    if (known !== undefined && known >= readAt) return;
    setState({
      reads: { ...state.reads, [channelId]: { ...state.reads[channelId], [userId]: readAt } },
    });
  }

  function openFromNotification(channelId: string): void {
    focusAppWindow();
    const type = state.channels.find((channel) => channel.id === channelId)?.type;
    actions.setModule(type === 'channel' ? 'teams' : 'chat');
    actions.openChannel(channelId).catch(() => undefined);
  }

  function handNotifyEnv(): void {
    setNotifyEnv({
      meId: state.me.id,
      activeChannelId: state.activeChannelId,
      config: state.config,
      channelById: (id) => state.channels.find((channel) => channel.id === id),
      userName: (id) => actions.userById(id)?.name ?? 'Alguém',
      userAvatar: (id) => actions.userById(id)?.avatar,
      onOpenChannel: openFromNotification,
    });
  }

  /** Effects of state changes: badge, alert environment, appearance. */
  function followState(): () => void {
    let previous: WorkspaceState | null = null;
    let stopAppearance: () => void = () => undefined;
    const react = () => {
      const current = state;
      if (previous?.channels !== current.channels) setUnreadBadge(unreadTotal(current.channels));
      if (
        previous?.me !== current.me ||
        previous.activeChannelId !== current.activeChannelId ||
        previous.config !== current.config ||
        previous.channels !== current.channels ||
        previous.users !== current.users
      ) {
        handNotifyEnv();
      }
      const look = previous?.config;
      if (
        look?.theme !== current.config.theme ||
        look.density !== current.config.density ||
        look.accent !== current.config.accent
      ) {
        stopAppearance();
        stopAppearance = followAppearance(current.config);
      }
      previous = current;
    };
    react();
    const unsubscribe = subscribe(react);
    return () => {
      unsubscribe();
      stopAppearance();
    };
  }

  function onShortcut(event: KeyboardEvent): void {
    if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'k') {
      event.preventDefault();
      actions.setPaletteOpen(!state.paletteOpen);
    } else if (event.key === 'Escape' && state.paletteOpen) {
      actions.setPaletteOpen(false);
    }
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
        setState({
          channels: channelsAfterArrival(state.channels, message, {
            meId: state.me.id,
            meName: state.me.name,
            activeChannelId: state.activeChannelId,
          }),
        });
        refreshChannels().catch(ignore);
      }),
      client.onChannelsChanged(() => void reloadStructure().catch(ignore)),
      // Presences changed unheard while the connection was down.
      client.onReconnected(() => void actions.refreshUsers()),
      client.onPresence(onPresence),
      client.onRead(onRead),
      startAutoAway({
        mayGoAway: () => chosenPresence === 'available' || chosenPresence === 'busy',
        isAway: () => autoAway,
        goAway: () => {
          autoAway = true;
          applyPresence('away').catch(ignore);
        },
        comeBack: () => {
          autoAway = false;
          applyPresence(chosenPresence).catch(ignore);
        },
      }),
      startReminderPoll(),
    ];
    const onFocus = () => void reloadStructure().catch(ignore);
    window.addEventListener('focus', onFocus);
    window.addEventListener('keydown', onShortcut);

    Promise.all([loadUsers(), client.listTeams(), askChannels()])
      .then(([users, teams, fresh]) => {
        whileRunning(() => {
          setState({ teams, ...fresh });
          showUsers(users);
        });
      })
      .catch(ignore);
    void ensureNotificationPermission();
    void reconcileAutostart(state.config.launchAtLogin).then((adopted) => {
      if (adopted !== undefined)
        whileRunning(() => setState({ config: { ...state.config, launchAtLogin: adopted } }));
    });

    return () => {
      running.current = false;
      for (const stop of stops) stop();
      window.removeEventListener('focus', onFocus);
      window.removeEventListener('keydown', onShortcut);
    };
  }

  return { getState, subscribe, actions, start };
}

export type WorkspaceStore = ReturnType<typeof createWorkspaceStore>;
export type WorkspaceActions = WorkspaceStore['actions'];
