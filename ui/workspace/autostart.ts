import { isAutostartEnabled, setAutostart } from '../desktop/bridge';

export const AUTOSTART_UNCONFIRMED =
  'O sistema não confirmou a alteração de início automático. Tente novamente.';
export const AUTOSTART_FAILED = 'Não foi possível alterar o início automático.';

/**
 * Brings the start-at-login registration in line with the setting; answers the state the setting
 * must adopt (in memory) when that fails, or undefined when nothing needs adopting.
 */
export async function reconcileAutostart(wanted: boolean): Promise<boolean | undefined> {
  const registered = await isAutostartEnabled();
  if (registered === null || registered === wanted) return undefined;
  try {
    const answered = await setAutostart(wanted);
    return answered === wanted ? undefined : answered;
  } catch {
    return registered;
  }
}

export type AutostartOutcome = { state: boolean; error?: string };

/** Asks for the registration; the outcome says which state to keep and what to tell the user. */
export async function changeAutostart(wanted: boolean): Promise<AutostartOutcome> {
  try {
    const answered = await setAutostart(wanted);
    return answered === wanted
      ? { state: wanted }
      : { state: answered, error: AUTOSTART_UNCONFIRMED };
  } catch {
    // Host commands fail with the host's own plain text (wrapped by the bridge); the user is shown
    // the fixed text instead.
    return { state: !wanted, error: AUTOSTART_FAILED };
  }
}
