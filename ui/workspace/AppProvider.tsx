import { createContext, useContext, useEffect, useState, useSyncExternalStore } from 'react';
import type { ReactNode } from 'react';
import {
  createWorkspaceStore,
  type WorkspaceActions,
  type WorkspaceInputs,
  type WorkspaceState,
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
  if (!store) throw new Error('useStore deve ser usado dentro de <AppProvider>');
  return store;
}

/** The whole state and every action; the component re-renders on any change. */
export function useStore(): WorkspaceState & WorkspaceActions {
  const store = useWorkspaceStore();
  const state = useSyncExternalStore(store.subscribe, store.getState);
  return { ...state, ...store.actions };
}
