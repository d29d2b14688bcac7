import { createContext, useCallback, useContext, useEffect, useState } from 'react';
import type { ReactNode } from 'react';
import type { User } from '../service/records';
import type { ConversationsState } from './state/conversations';
import type { NavigationState } from './state/navigation';
import { findPerson, type PeopleState } from './state/people';
import type { SessionState } from './state/session';
import { useSlice } from './state/slice';
import {
  createWorkspaceStore,
  type WorkspaceActions,
  type WorkspaceInputs,
  type WorkspaceStore,
} from './store';

const StoreContext = createContext<WorkspaceStore | null>(null);

interface Props extends WorkspaceInputs {
  children: ReactNode;
}

/** Mounts one workspace store for the signed-in user; remount it (a new key) for another user. */
export function AppProvider({ me, config, onSignOut, children }: Props) {
  const [store] = useState(() => createWorkspaceStore({ me, config, onSignOut }));
  useEffect(() => store.start(), [store]);
  return <StoreContext.Provider value={store}>{children}</StoreContext.Provider>;
}

function useWorkspaceStore(): WorkspaceStore {
  const store = useContext(StoreContext);
  if (!store)
    throw new Error('Os hooks do espaço de trabalho devem ser usados dentro de <AppProvider>');
  return store;
}

// Each hook re-renders its component only when what its selector picks changes.

export function useSession<R>(select: (state: SessionState) => R): R {
  return useSlice(useWorkspaceStore().session, select);
}

export function usePeople<R>(select: (state: PeopleState) => R): R {
  return useSlice(useWorkspaceStore().people, select);
}

export function useConversations<R>(select: (state: ConversationsState) => R): R {
  return useSlice(useWorkspaceStore().conversations, select);
}

export function useNavigation<R>(select: (state: NavigationState) => R): R {
  return useSlice(useWorkspaceStore().navigation, select);
}

/** Every action of the workspace; the object never changes, so reading it re-renders nothing. */
export function useActions(): WorkspaceActions {
  return useWorkspaceStore().actions;
}

export const useMe = (): User => useSession((state) => state.me);

/** A person by id (the list or a look-up), re-rendering when the people change. */
export function useUserById(): (id: string) => User | undefined {
  const people = useSlice(useWorkspaceStore().people, (state) => state);
  return useCallback((id: string) => findPerson(people, id), [people]);
}
