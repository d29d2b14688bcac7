import { client } from '../service/client';
import { prefs } from './prefs';

/**
 * The service copy wins when it has anything; otherwise the local copy is uploaded. Every later
 * change is then saved to the service until the answered function is called.
 */
export function syncPreferences(): () => void {
  const mounted = { current: true };
  void (async () => {
    try {
      const stored = await client.getUserPreferences();
      if (stored && Object.keys(stored).length > 0) prefs.hydrate(stored);
      else await client.saveUserPreferences(prefs.get());
    } catch {
      // The local arrangement stays in force; the saver is installed all the same.
    }
    if (mounted.current) prefs.setRemoteSaver(client.saveUserPreferences);
  })();
  return () => {
    mounted.current = false;
    prefs.setRemoteSaver(null);
  };
}
