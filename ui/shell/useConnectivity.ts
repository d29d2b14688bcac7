import { useEffect, useState } from 'react';
import { NETWORK_CHANGE_EVENT, onApiEvent } from '../service/apiEvents';

export type Connectivity = 'online' | 'offline' | 'reconnecting';

export const RECONNECTED_SHOWN_MS = 1800;

/** Follows the system's online flag and the service client's connectivity events. */
export function useConnectivity(): Connectivity {
  const [state, setState] = useState<Connectivity>(navigator.onLine ? 'online' : 'offline');

  useEffect(() => {
    let settle: ReturnType<typeof setTimeout> | undefined;
    let current: Connectivity = navigator.onLine ? 'online' : 'offline';
    const become = (next: Connectivity) => {
      current = next;
      setState(next);
    };
    const offline = () => {
      clearTimeout(settle);
      become('offline');
    };
    const online = () => {
      if (current === 'online') return;
      clearTimeout(settle);
      become('reconnecting');
      settle = setTimeout(() => {
        become('online');
      }, RECONNECTED_SHOWN_MS);
    };
    window.addEventListener('offline', offline);
    window.addEventListener('online', online);
    const stop = onApiEvent(NETWORK_CHANGE_EVENT, (change) => {
      if (change.online) online();
      else offline();
    });
    return () => {
      clearTimeout(settle);
      stop();
      window.removeEventListener('offline', offline);
      window.removeEventListener('online', online);
    };
  }, []);

  return state;
}
