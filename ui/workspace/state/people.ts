import { client } from '../../service/client';
import type { ProfileChanges } from '../../service/client';
import type { PresenceEvent } from '../../service/liveEvents';
import type { Presence, User } from '../../service/records';
import { startAutoAway } from '../autoAway';
import { createSlice, type Slice } from './slice';
import type { SessionState } from './session';

/** The one copy of the organisation's people and their presence that every screen reads. */
export interface PeopleState {
  users: User[];
  /** People found by e-mail look-up outside the list; dropped when a new list comes. */
  lookedUp: User[];
}

function withPresence<T extends User>(user: T, status: Presence, statusText?: string): T {
  return statusText === undefined
    ? { ...user, presence: status }
    : { ...user, presence: status, statusText };
}

function presenceOver(people: User[], event: PresenceEvent): User[] {
  return people.map((user) =>
    user.id === event.userId ? withPresence(user, event.status, event.statusText) : user,
  );
}

export function findPerson(state: PeopleState, id: string): User | undefined {
  return state.users.find((user) => user.id === id) ?? state.lookedUp.find((u) => u.id === id);
}

export function createPeople(session: Slice<SessionState>) {
  const slice = createSlice<PeopleState>({ users: [], lookedUp: [] });
  let chosenPresence: Presence = session.get().me.presence;
  let autoAway = false;
  /** Per people list on its way, the presence changes heard or made meanwhile: the list may predate them. */
  const heardDuringLists = new Set<Map<string, PresenceEvent>>();

  const me = () => session.get().me;

  function notePresence(event: PresenceEvent): void {
    for (const heard of heardDuringLists) heard.set(event.userId, event);
  }

  function showPresence(event: PresenceEvent): void {
    const { users, lookedUp } = slice.get();
    slice.set({ users: presenceOver(users, event), lookedUp: presenceOver(lookedUp, event) });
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
    session.set({ me: withPresence(me(), status, statusText) });
    // Another device of the user chose a status; an "away" from there is not a choice.
    if (!autoAway && status !== 'away') chosenPresence = status;
  }

  /**
   * A people list from the service. The user's own entry is newer than the record they signed in with: the
   * announcement of this window's connection may have come before the workspace listened.
   */
  function showUsers(users: User[]): void {
    slice.set({ users, lookedUp: [] });
    const mine = users.find((user) => user.id === me().id);
    if (mine) showMyPresence(mine.presence, mine.statusText);
  }

  /** Shows a status on `me` and tells the service; the status text stays unless one is given. */
  async function applyPresence(status: Presence, text?: string): Promise<void> {
    const statusText = text ?? me().statusText;
    const event = { userId: me().id, status, statusText };
    notePresence(event);
    session.set({ me: withPresence(me(), status, statusText) });
    showPresence(event);
    await client.setPresence(status, statusText);
  }

  /** The user's own record, also in the people list so the directory shows the change at once. */
  function replaceMe(updated: User): void {
    session.set({ me: updated });
    slice.set({
      users: slice
        .get()
        .users.map((user) => (user.id === updated.id ? { ...user, ...updated } : user)),
    });
  }

  function onPresence(event: PresenceEvent): void {
    notePresence(event);
    showPresence(event);
    if (event.userId === me().id) showMyPresence(event.status, event.statusText);
  }

  const actions = {
    mergeUsers: (people: User[]): void => {
      const merged = [...slice.get().users];
      for (const person of people) {
        const index = merged.findIndex((user) => user.id === person.id);
        if (index >= 0) merged[index] = { ...merged[index], ...person };
        else merged.push(person);
      }
      slice.set({ users: merged });
    },
    refreshUsers: async (): Promise<void> => {
      try {
        showUsers(await loadUsers());
      } catch {
        // The previous list stays.
      }
    },
    /** A person by e-mail; one outside the list is kept for `userById` until the next list. */
    lookupUser: async (email: string): Promise<User | undefined> => {
      const found = await client.lookupUser(email);
      if (found && !findPerson(slice.get(), found.id))
        slice.set({ lookedUp: [...slice.get().lookedUp, found] });
      return found;
    },
    userById: (id: string): User | undefined => findPerson(slice.get(), id),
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
  };

  /** Live presence, presence unheard while disconnected, and going away when idle. */
  function start(ignore: () => void): (() => void)[] {
    return [
      client.onReconnected(() => void actions.refreshUsers()),
      client.onPresence(onPresence),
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
    ];
  }

  return { slice, actions, loadUsers, showUsers, start };
}
