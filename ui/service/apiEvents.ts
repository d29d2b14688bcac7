export const NETWORK_CHANGE_EVENT = 'korvel:network-change';
export const SESSION_EXPIRED_EVENT = 'korvel:session-expired';

export type NetworkChange = { online: true } | { online: false; message: string };

export function emitApiEvent(name: string, detail?: unknown): void {
  window.dispatchEvent(new CustomEvent(name, { detail }));
}

/** Subscribes to an application-wide event and answers the function that unsubscribes. */
export function onApiEvent<T = undefined>(name: string, handler: (detail: T) => void): () => void {
  const listener = (event: Event) => handler((event as CustomEvent<T>).detail);
  window.addEventListener(name, listener);
  return () => window.removeEventListener(name, listener);
}
