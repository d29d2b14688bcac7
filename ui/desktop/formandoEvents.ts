import { emitWindowEvent, listenWindowEvent } from './windowEvents';

export const FORMANDO_CHANGED_EVENT = 'korvel://formando-changed';

export interface FormandoChanged {
  id: string | number;
}

/** Tells every window that a graduate changed. */
export function emitFormandoChanged(id: string | number): Promise<void> {
  return emitWindowEvent(FORMANDO_CHANGED_EVENT, { id }, '[fmaction] falha ao emitir mudança');
}

/** Subscribes to graduate changes from any window; answers the function that unsubscribes. */
export function listenFormandoChanged(handler: (change: FormandoChanged) => void): () => void {
  return listenWindowEvent(FORMANDO_CHANGED_EVENT, handler, '[fmaction] falha ao escutar mudanças');
}
