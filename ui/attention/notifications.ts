import { desktopHost } from '../desktop/host';
import { callHost } from '../desktop/hostCommands';

export interface NotifyOptions {
  tag?: string;
  onClick?: () => void;
}

/** Brings this window to the front; in the host also out of the taskbar or the tray. */
export function focusAppWindow(): void {
  try {
    window.focus();
  } catch {
    // Nothing to tell the user when the window refuses.
  }
  if (!desktopHost()) return;
  void (async () => {
    try {
      for (const action of ['unminimize', 'show', 'focus']) {
        await callHost('window_action', { action });
      }
    } catch {
      // A window the host cannot raise stays where it is.
    }
  })();
}

/** In the host: whether desktop notifications may be shown, asking when they may not yet. */
async function hostPermits(): Promise<boolean> {
  if ((await callHost('notification_permission_granted')) === true) return true;
  return (await callHost('request_notification_permission')) === 'granted';
}

function notificationFacility(): typeof Notification | undefined {
  return typeof Notification === 'undefined' ? undefined : Notification;
}

/** Asks once, while the user has not decided yet. */
export async function ensureNotificationPermission(): Promise<void> {
  if (desktopHost()) {
    await hostPermits().catch(() => false);
    return;
  }
  const facility = notificationFacility();
  if (facility?.permission !== 'default') return;
  try {
    await facility.requestPermission();
  } catch {
    // Refused or unsupported: alerts simply stay silent.
  }
}

/**
 * A desktop notification; every failure is silent. The host's notifications carry the title and body only: a
 * click there raises the window through the host.
 */
export async function notify(
  title: string,
  body: string,
  options: NotifyOptions = {},
): Promise<void> {
  if (desktopHost()) {
    try {
      if (await hostPermits()) await callHost('send_notification', { title, body });
    } catch {
      // Refused or unavailable: nothing is shown.
    }
    return;
  }
  const facility = notificationFacility();
  if (!facility) return;
  try {
    const permission =
      facility.permission === 'default' ? await facility.requestPermission() : facility.permission;
    if (permission !== 'granted') return;
    const shown = new facility(title, { body, tag: options.tag });
    shown.onclick = () => {
      focusAppWindow();
      options.onClick?.();
      shown.close();
    };
  } catch {
    // A notification that cannot be shown is simply not shown.
  }
}
