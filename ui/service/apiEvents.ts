export const NETWORK_CHANGE_EVENT = 'korvel:network-change';
export const SESSION_EXPIRED_EVENT = 'korvel:session-expired';

export type NetworkChange = { online: true } | { online: false; message: string };

interface ApiEventDetails {
  [NETWORK_CHANGE_EVENT]: NetworkChange;
  [SESSION_EXPIRED_EVENT]: undefined;
}

type ApiEventName = keyof ApiEventDetails;

export function emitApiEvent<K extends ApiEventName>(name: K, detail?: ApiEventDetails[K]): void {
  window.dispatchEvent(new CustomEvent(name, { detail }));
}

/** Subscribes to an application-wide event and answers the function that unsubscribes. */
export function onApiEvent<K extends ApiEventName>(
  name: K,
  handler: (detail: ApiEventDetails[K]) => void,
): () => void {
  const listener = (event: Event) => {
    handler((event as CustomEvent<ApiEventDetails[K]>).detail);
  };
  window.addEventListener(name, listener);
  return () => window.removeEventListener(name, listener);
}
