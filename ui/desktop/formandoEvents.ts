import { desktopHost } from './host';

export const FORMANDO_CHANGED_EVENT = 'korvel://formando-changed';

export interface FormandoChanged {
  id: string | number;
}

/** Tells every window that a graduate changed; "emit_event" broadcasts a host event to all pages. */
export async function emitFormandoChanged(id: string | number): Promise<void> {
  const host = desktopHost();
  if (!host) return;
  try {
    await host.call('emit_event', { event: FORMANDO_CHANGED_EVENT, payload: { id } });
  } catch (error) {
    console.error('[fmaction] falha ao emitir mudança', error);
  }
}

export function listenFormandoChanged(handler: (change: FormandoChanged) => void): () => void {
  const host = desktopHost();
  if (!host) return () => undefined;
  try {
    return host.on(FORMANDO_CHANGED_EVENT, (payload) => handler(payload as FormandoChanged));
  } catch (error) {
    console.error('[fmaction] falha ao escutar mudanças', error);
    return () => undefined;
  }
}
