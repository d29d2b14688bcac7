import { callHost, listenHost } from './hostCommands';

export type ColorScheme = 'light' | 'dark';

/** The page's own view of the system preference, which the desktop host's web view does not follow. */
export const DARK_QUERY = '(prefers-color-scheme: dark)';
const COLOR_SCHEME_EVENT = 'korvel://color-scheme-changed';

function schemeOf(value: unknown): ColorScheme | null {
  return value === 'dark' || value === 'light' ? value : null;
}

function payloadScheme(payload: unknown): ColorScheme | null {
  return typeof payload === 'object' && payload !== null && 'scheme' in payload
    ? schemeOf(payload.scheme)
    : null;
}

/**
 * In the desktop host: calls `onChange` with the desktop's colour scheme now and at each change, until
 * the answered function is called. Until the host answers, and while the desktop states no preference
 * (or has no way to state one), the page's media query decides.
 */
export function followDesktopColorScheme(onChange: (scheme: ColorScheme) => void): () => void {
  const query = typeof window.matchMedia === 'function' ? window.matchMedia(DARK_QUERY) : null;
  let desktop: ColorScheme | null = null;
  // A change heard after asking is newer than the answer to the question.
  let heard = false;
  let stopped = false;
  const show = () => {
    if (!stopped) onChange(desktop ?? (query?.matches ? 'dark' : 'light'));
  };
  show();
  query?.addEventListener('change', show);
  const listening = listenHost(COLOR_SCHEME_EVENT, (payload) => {
    heard = true;
    desktop = payloadScheme(payload);
    show();
  });
  listening
    .then(() => callHost('system_color_scheme'))
    .then(
      (answer) => {
        if (heard) return;
        desktop = schemeOf(answer);
        show();
      },
      () => {
        // An older host, or none listening: the page's own preference stays in charge.
      },
    );
  return () => {
    stopped = true;
    query?.removeEventListener('change', show);
    listening.then((stop) => stop()).catch(() => undefined);
  };
}
