const APP_TITLE = 'Korvel';
const MAX_SHOWN = 99;

let lastBadge = -1;

/** The unread count in the window title; "99+" above 99. */
export function setUnreadBadge(count: number): void {
  if (count === lastBadge) return;
  lastBadge = count;
  const shown = count > MAX_SHOWN ? `${MAX_SHOWN}+` : String(count);
  document.title = count > 0 ? `(${shown}) ${APP_TITLE}` : APP_TITLE;
}
