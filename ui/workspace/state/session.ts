import { setUnreadBadge } from '../../attention/unreadBadge';
import { clearToken, setConfig } from '../../desktop/bridge';
import type { AppConfig } from '../../desktop/config';
import { client } from '../../service/client';
import type { User } from '../../service/records';
import { canOf } from '../access';
import { changeAutostart } from '../autostart';
import { cancelAgendaReminders } from '../reminders';
import { createSlice } from './slice';

/** The signed-in user's record and this window's settings. */
export interface SessionState {
  config: AppConfig;
  me: User;
  autostartError: string | null;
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

export function createSession(me: User, config: AppConfig, onSignOut: () => void) {
  const slice = createSlice<SessionState>({ config, me, autostartError: null });

  function updateConfig(changes: Partial<AppConfig>): void {
    const next = { ...slice.get().config, ...changes };
    slice.set({ config: next });
    setConfig(next).catch(() => {
      // This window keeps the change; the panel does not report failed saves.
    });
  }

  const actions = {
    updateConfig,
    setLaunchAtLogin: async (wanted: boolean): Promise<void> => {
      slice.set({ autostartError: null });
      updateConfig({ launchAtLogin: wanted });
      const outcome = await changeAutostart(wanted);
      if (outcome.state !== wanted) updateConfig({ launchAtLogin: outcome.state });
      if (outcome.error) slice.set({ autostartError: outcome.error });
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
    can: (key: string): boolean => canOf(slice.get().me)(key),
  };

  return { slice, actions };
}
