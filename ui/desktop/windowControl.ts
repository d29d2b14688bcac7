import { desktopHost } from './host';
import { callHost } from './hostCommands';

const MAIN_WINDOW_LABEL = 'main';
const LABEL_MAX_LENGTH = 60;

/** Window labels admit only ASCII letters, digits and "-". */
export function sanitizeLabel(raw: string): string {
  return raw.replace(/[^A-Za-z0-9-]/gu, '-').slice(0, LABEL_MAX_LENGTH);
}

let currentLabel: string | null = null;

// Asked once when the code loads; until the answer arrives the window counts as the main one.
void (async () => {
  if (!desktopHost()) return;
  try {
    const label = await callHost('window_label');
    if (typeof label === 'string') currentLabel = label;
  } catch {
    // An unknown label keeps the window treated as the main one.
  }
})();

export function isMainWindow(): boolean {
  return !desktopHost() || currentLabel === null || currentLabel === MAIN_WINDOW_LABEL;
}

type WindowAction = 'minimize' | 'toggle_maximize' | 'close' | 'start_drag';

async function act(action: WindowAction): Promise<void> {
  if (!desktopHost()) return;
  try {
    await callHost('window_action', { action });
  } catch {
    // Window buttons have nothing useful to tell the user when the host refuses.
  }
}

export const minimizeWindow = (): Promise<void> => act('minimize');
export const toggleMaximizeWindow = (): Promise<void> => act('toggle_maximize');
export const closeWindow = (): Promise<void> => act('close');
export const startWindowDrag = (): Promise<void> => act('start_drag');
