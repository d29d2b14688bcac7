export interface NotifyOptions {
  tag?: string;
  onClick?: () => void;
}

/** Brings this window to the front (the host shows the page's focus request on its window). */
export function focusAppWindow(): void {
  try {
    window.focus();
  } catch {
    // Nothing to tell the user when the window refuses.
  }
}

function notificationFacility(): typeof Notification | undefined {
  return typeof Notification === 'undefined' ? undefined : Notification;
}

/** Asks once, while the user has not decided yet. */
export async function ensureNotificationPermission(): Promise<void> {
  const facility = notificationFacility();
  if (facility?.permission !== 'default') return;
  try {
    await facility.requestPermission();
  } catch {
    // Refused or unsupported: alerts simply stay silent.
  }
}

/** A desktop notification; every failure is silent. */
export async function notify(
  title: string,
  body: string,
  options: NotifyOptions = {},
): Promise<void> {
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
