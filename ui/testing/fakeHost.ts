import { vi } from 'vitest';
import type { KorvelHost } from '../desktop/host';

type Handler = (args?: Record<string, unknown>) => unknown;

/**
 * Installs a stand-in for the host bridge. Commands without a handler fail the way the host answers
 * an unknown command.
 */
export function installFakeHost(handlers: Record<string, Handler> = {}, label = 'main') {
  const all: Record<string, Handler> = { window_label: () => label, ...handlers };
  const call = vi.fn(async (command: string, args?: Record<string, unknown>) => {
    const handler = all[command] as Handler | undefined;
    if (!handler) throw new Error(`comando desconhecido: ${command}`);
    return handler(args);
  });
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const on = vi.fn(async (event: string, handler: (payload: unknown) => void) => {
    const handlers = listeners.get(event) ?? new Set();
    handlers.add(handler);
    listeners.set(event, handlers);
    return async () => {
      handlers.delete(handler);
    };
  });
  /** Delivers a host event to the page's listeners, as the host does for every listening window. */
  const emit = (event: string, payload: unknown) => {
    for (const handler of listeners.get(event) ?? []) handler(payload);
  };
  const host: KorvelHost = { call, on };
  vi.stubGlobal('__KORVEL_HOST__', host);
  return Object.assign(host, { call, on, emit });
}

export function failWith(message: string): Handler {
  return () => {
    throw new Error(message);
  };
}
