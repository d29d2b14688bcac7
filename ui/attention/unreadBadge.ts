import { desktopHost } from '../desktop/host';
import { callHost } from '../desktop/hostCommands';
import { IS_CALL_WINDOW, POPOUT_CHANNEL } from '../desktop/windowKind';

const APP_TITLE = 'Korvel';
// A popped-out conversation and a call window are titled by what they show, not by the count.
const TITLED_BY_CONTENT = IS_CALL_WINDOW || POPOUT_CHANNEL !== null;
const MAX_SHOWN = 99;

let lastBadge = -1;

/** The unread count in the window title ("99+" above 99) and, in the host, on the launcher. */
export function setUnreadBadge(count: number): void {
  if (TITLED_BY_CONTENT || count === lastBadge) return;
  lastBadge = count;
  const shown = count > MAX_SHOWN ? `${MAX_SHOWN}+` : String(count);
  document.title = count > 0 ? `(${shown}) ${APP_TITLE}` : APP_TITLE;
  if (desktopHost()) {
    callHost('set_badge_count', { count: Math.max(0, count) }).catch(() => undefined);
  }
}
