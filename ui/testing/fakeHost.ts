import { vi } from 'vitest';
import type { KorvelHost } from '../desktop/host';

type Handler = (args?: Record<string, unknown>) => unknown;

/**
 * Installs a stand-in for the host bridge. Commands without a handler fail the way the host answers
 * an unknown command.
 */
export function installFakeHost(handlers: Record<string, Handler> = {}, label = 'main') {
  const call = vi.fn(
    (command: string, args?: Record<string, unknown>) =>
      // A throwing handler becomes a rejected call, as a failing host command does.
      new Promise<unknown>((resolve) => {
        const handler = handlers[command] as Handler | undefined;
        if (!handler) throw new Error(`comando desconhecido: ${command}`);
        resolve(handler(args));
      }),
  );
  const host: KorvelHost = {
    call,
    windowLabel: vi.fn(() => Promise.resolve(label)),
    windowAction: vi.fn(() => Promise.resolve()),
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
