import { desktopHost } from './host';
import { callHost, listenHost } from './hostCommands';

/** A window-level event with no detail: asks the banner for a check the user sees. */
export const CHECK_UPDATE_EVENT = 'korvel:check-update';

export interface UpdateInfo {
  version: string;
  currentVersion: string;
  notes?: string;
  date?: string;
}

export type UpdateProgress =
  | { phase: 'idle' }
  | { phase: 'checking' }
  | { phase: 'available'; version: string; notes?: string }
  | { phase: 'uptodate' }
  | { phase: 'downloading'; downloaded: number; total: number | null }
  | { phase: 'installing' }
  | { phase: 'ready' }
  | { phase: 'error'; message: string };

interface ProgressEvent {
  event: 'Started' | 'Progress' | 'Finished';
  data?: { contentLength?: number | null; chunkLength?: number };
}

function isUpdateInfo(value: unknown): value is UpdateInfo {
  if (typeof value !== 'object' || value === null) return false;
  const info = value as Record<string, unknown>;
  return typeof info.version === 'string' && typeof info.currentVersion === 'string';
}

let pending: UpdateInfo | null = null;

/** Asks the host for a newer version and keeps it as the pending update; failures reach the caller. */
export async function checkForUpdate(): Promise<UpdateInfo | null> {
  if (!desktopHost()) return null;
  const answer = await callHost('check_update');
  pending = isUpdateInfo(answer) ? { ...answer, notes: answer.notes || undefined } : null;
  return pending;
}

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** Installs the pending update (checking first when none is), reporting each phase to `onProgress`. */
export async function downloadAndInstall(onProgress: (progress: UpdateProgress) => void) {
  if (!desktopHost()) return;
  try {
    if (!pending && !(await checkForUpdate())) {
      onProgress({ phase: 'uptodate' });
      return;
    }
    let downloaded = 0;
    let total: number | null = null;
    // The host's download progress goes to the window that asked for the installation.
    const stop = await listenHost('korvel://update-progress', (payload) => {
      const { event, data } = payload as ProgressEvent;
      if (event === 'Started') {
        total = data?.contentLength ?? null;
        downloaded = 0;
        onProgress({ phase: 'downloading', downloaded, total });
      } else if (event === 'Progress') {
        downloaded += data?.chunkLength ?? 0;
        onProgress({ phase: 'downloading', downloaded, total });
      } else {
        onProgress({ phase: 'installing' });
      }
    });
    try {
      await callHost('download_and_install_update');
    } finally {
      await stop();
    }
    pending = null;
    onProgress({ phase: 'ready' });
  } catch (error) {
    onProgress({ phase: 'error', message: errorText(error) });
    throw error;
  }
}

/** Ends the program and starts it again, on the version just installed. */
export async function relaunchApp(): Promise<void> {
  if (!desktopHost()) return;
  await callHost('relaunch_app');
}
