import { vi } from 'vitest';
import type { KorvelHost } from '../desktop/host';

type Handler = (args?: Record<string, unknown>) => unknown;

/**
 * Installs a stand-in for the host bridge. Commands without a handler fail the way the host answers
 * an unknown command.
 */
export function installFakeHost(handlers: Record<string, Handler> = {}, label = 'main') {
  const call = vi.fn(async (command: string, args?: Record<string, unknown>) => {
    const handler = handlers[command];
    if (!handler) throw new Error(`comando desconhecido: ${command}`);
    return handler(args);
  });
  const host: KorvelHost = {
    call,
    windowLabel: vi.fn(async () => label),
    windowAction: vi.fn(async () => undefined),
    on: vi.fn(() => () => undefined),
  };
  vi.stubGlobal('__KORVEL_HOST__', host);
  return host as KorvelHost & { call: typeof call };
}

export function failWith(message: string): Handler {
  return () => {
    throw new Error(message);
  };
}
