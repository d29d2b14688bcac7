import { desktopHost } from './host';
import { callHost } from './hostCommands';

export const FORMANDO_CHANGED_EVENT = 'korvel://formando-changed';

export interface FormandoChanged {
  id: string | number;
}

/** Tells every window that a graduate changed. */
export async function emitFormandoChanged(id: string | number): Promise<void> {
  if (!desktopHost()) return;
  try {
    await callHost('emit_event', { event: FORMANDO_CHANGED_EVENT, payload: { id } });
  } catch (error) {
    console.error('[fmaction] falha ao emitir mudança', error);
  }
}

/** Subscribes to graduate changes from any window; answers the function that unsubscribes. */
export function listenFormandoChanged(handler: (change: FormandoChanged) => void): () => void {
  const host = desktopHost();
  if (!host) return () => undefined;
  const stop = host
    .on(FORMANDO_CHANGED_EVENT, (payload) => handler(payload as FormandoChanged))
    .catch((error: unknown) => {
      console.error('[fmaction] falha ao escutar mudanças', error);
      return () => Promise.resolve();
    });
  return () => {
    void stop.then((unlisten) => unlisten());
  };
}
