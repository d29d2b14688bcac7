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
    const handler = all[command];
    if (!handler) throw new Error(`comando desconhecido: ${command}`);
    return handler(args);
  });
  const host: KorvelHost = { call };
  vi.stubGlobal('__KORVEL_HOST__', host);
  return host as KorvelHost & { call: typeof call };
}

export function failWith(message: string): Handler {
  return () => {
    throw new Error(message);
  };
}
