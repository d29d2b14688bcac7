import { vi } from 'vitest';

type Listener = (payload?: unknown) => void;

/** Enough of a Socket.IO client socket to drive the realtime channel from a test. */
export class FakeSocket {
  connected = false;
  readonly emitted: [string, unknown][] = [];
  private readonly listeners = new Map<string, Set<Listener>>();

  on(event: string, listener: Listener): this {
    const set = this.listeners.get(event) ?? new Set();
    set.add(listener);
    this.listeners.set(event, set);
    return this;
  }

  off(event: string, listener: Listener): this {
    this.listeners.get(event)?.delete(listener);
    return this;
  }

  emit(event: string, payload?: unknown): this {
    this.emitted.push([event, payload]);
    return this;
  }

  readonly disconnect = vi.fn(() => {
    this.connected = false;
    return this;
  });

  readonly connect = vi.fn(() => this);

  /** The server sends an event. */
  receive(event: string, payload?: unknown): void {
    for (const listener of [...(this.listeners.get(event) ?? [])]) listener(payload);
  }

  /** The connection (or a reconnection) succeeds. */
  open(): void {
    this.connected = true;
    this.receive('connect');
  }

  drop(): void {
    this.connected = false;
    this.receive('disconnect', 'transport close');
  }

  emittedNamed(event: string): unknown[] {
    return this.emitted.filter(([name]) => name === event).map(([, payload]) => payload);
  }
}
