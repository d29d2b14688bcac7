import { desktopHost } from './host';
import { callHost } from './hostCommands';

/** Sends an event to every window of the UI; a failure is only logged, with `failure` in front. */
export async function emitWindowEvent(
  event: string,
  payload: unknown,
  failure: string,
): Promise<void> {
  if (!desktopHost()) return;
  try {
    await callHost('emit_event', { event, payload });
  } catch (error) {
    console.error(failure, error);
  }
}

/**
 * Hears an event sent by any window; answers the function that stops. Outside the host nothing is heard; a
 * refused subscription is only logged, with `failure` in front.
 */
export function listenWindowEvent(
  event: string,
  handler: (payload: never) => void,
  failure: string,
): () => void {
  const host = desktopHost();
  if (!host) return () => undefined;
  const stop = host
    .on(event, (payload) => handler(payload as never))
    .catch((error: unknown) => {
      console.error(failure, error);
      return () => Promise.resolve();
    });
  return () => {
    void stop.then((unlisten) => unlisten());
  };
}
