import { desktopHost, type WindowAction } from './host';

const MAIN_WINDOW_LABEL = 'main';
const LABEL_MAX_LENGTH = 60;

/** Window labels admit only ASCII letters, digits and "-". */
export function sanitizeLabel(raw: string): string {
  return raw.replace(/[^A-Za-z0-9-]/gu, '-').slice(0, LABEL_MAX_LENGTH);
}

let currentLabel: string | null = null;

// Asked once when the code loads; until the answer arrives the window counts as the main one.
void (async () => {
  const host = desktopHost();
  if (!host) return;
  try {
    currentLabel = await host.windowLabel();
  } catch {
    // An unknown label keeps the window treated as the main one.
  }
})();

export function isMainWindow(): boolean {
  return !desktopHost() || currentLabel === null || currentLabel === MAIN_WINDOW_LABEL;
}

async function act(action: WindowAction): Promise<void> {
  try {
    await desktopHost()?.windowAction(action);
  } catch {
    // Window buttons have nothing useful to tell the user when the host refuses.
  }
}

export const minimizeWindow = (): Promise<void> => act('minimize');
export const toggleMaximizeWindow = (): Promise<void> => act('toggle_maximize');
export const closeWindow = (): Promise<void> => act('close');
export const startWindowDrag = (): Promise<void> => act('start_drag');
