/** What the desktop host injects into every page before the UI code runs. */
export interface KorvelHost {
  call(command: string, args?: object): Promise<unknown>;
  /** Listens to a cross-window host event; answers the function that stops listening. */
  on(event: string, handler: (payload: unknown) => void): Promise<() => Promise<void>>;
}

declare global {
  interface Window {
    __KORVEL_HOST__?: KorvelHost;
  }
}

/** The host bridge, or undefined when the UI runs as an ordinary web page. */
export function desktopHost(): KorvelHost | undefined {
  return typeof window === 'undefined' ? undefined : window.__KORVEL_HOST__;
}
